// The terminal's settings are changed only while a pause waits for its key.
// What they were is kept here, the only global state of the program, because
// the signal handlers must be able to put it back from anywhere.
#include "console/terminal.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {
struct termios saved;              // the settings before key mode
volatile sig_atomic_t key_fd = -1; // the terminal in key mode, or -1
} // namespace

// TCSANOW everywhere: TCSAFLUSH would throw away what was typed ahead.
static void make_key_mode(struct termios& t)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= NOFLSH;                       // Ctrl-C or Ctrl-Z must not throw typed-ahead input away
    t.c_iflag &= ~static_cast<tcflag_t>(IXON); // Ctrl-S and Ctrl-Q are keys like any other here
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

bool enter_key_mode(int fd)
{
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return false;
    saved = t;
    key_fd = fd; // before the change, so that a signal now still restores
    make_key_mode(t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        key_fd = -1;
        return false;
    }
    return true;
}

void leave_key_mode()
{
    int fd = key_fd;
    if (fd < 0)
        return;
    tcsetattr(fd, TCSANOW, &saved);
    key_fd = -1; // after the change, so that a signal before it still restores
}

// Everything below runs in signal handlers: async-signal-safe calls only.

static void restore_terminal()
{
    int fd = key_fd;
    if (fd >= 0)
        tcsetattr(fd, TCSANOW, &saved);
}

static void install(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART; // an interrupted read goes on; it is not the end of input
    sigaction(sig, &sa, nullptr);
}

// Takes the signal's own default action, so the shell sees the real cause.
static void raise_by_default(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig);
}

extern "C" void on_ending_signal(int sig)
{
    restore_terminal();
    raise_by_default(sig);
}

// Stopped with the terminal as the user had it; on the way back, key mode
// again from the settings as they are now, since the user may have changed
// them meanwhile, but only while the terminal is ours (in the foreground).
extern "C" void on_stop_signal(int sig)
{
    int saved_errno = errno;
    restore_terminal();
    raise_by_default(sig); // the process stops here until SIGCONT
    install(sig, on_stop_signal);
    int fd = key_fd;
    struct termios t;
    if (fd >= 0 && tcgetpgrp(fd) == getpgrp() && tcgetattr(fd, &t) == 0) {
        saved = t;
        make_key_mode(t);
        tcsetattr(fd, TCSANOW, &t);
    }
    errno = saved_errno;
}

void catch_signals()
{
    static const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : ending) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            install(sig, on_ending_signal);
    }
    struct sigaction old;
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
        install(SIGTSTP, on_stop_signal);
}

} // namespace vectores
