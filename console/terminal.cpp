// The terminal's settings, and the signals that must not leave them changed.
//
// The program's global state is here, because signal handlers must be able
// to reach it from anywhere:
//   saved     the settings before key mode, to put back;
//   key_fd    the terminal in key mode, or -1;
//   paste_fd  where bracketed paste was asked for while in key mode, or -1;
//   keys_signal  key mode has the terminal's signal keys as keys (ISIG off);
//   resumed   SIGCONT came, for the waiting loop to act on;
//   resized   SIGWINCH came, likewise;
//   narrowest, widest  the widths it found, for a burst that ends where it began;
//   stop_asked  SIGTSTP came from outside while keys_signal, likewise;
//   earlier   how the fatal signals were handled before, to hand them back.
// Three more globals live elsewhere, none of them seen by a handler:
//   queue_store (console/keyboard.cpp) and ring (console/screen_text.cpp),
//     stores too large for main's stack, which every run would pay to probe;
//   collecting (console/terminfo.cpp), a pointer set only for the length of
//     one call into the terminfo library.
#include "console/terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {

struct termios saved;
std::atomic<int> key_fd{-1};
std::atomic<int> paste_fd{-1};
std::atomic<bool> keys_signal{false};
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t narrowest = 0, widest = 0;
volatile sig_atomic_t stop_asked = 0;

const char paste_on[] = "\033[?2004h";
const char paste_off[] = "\033[?2004l";

static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}; // a fault of the program's own
struct sigaction earlier[sizeof fatal_signals / sizeof fatal_signals[0]];
const int noting_signals[] = {SIGCONT, SIGWINCH}; // they only note their coming

// Every signal the program handles: a handler runs with all of them blocked,
// so that no other handler cuts into its restore.
sigset_t handled_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ending_signals)
        sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    for (int sig : noting_signals)
        sigaddset(&set, sig);
    return set;
}

// The signals that only note their coming: blocked except while waiting.
sigset_t noted_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : noting_signals)
        sigaddset(&set, sig);
    return set;
}

// Async-signal-safe, like everything a handler calls.
void write_all(int fd, const char* bytes, std::size_t len)
{
    while (len > 0) {
        ssize_t w = write(fd, bytes, len);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        bytes += w;
        len -= static_cast<std::size_t>(w);
    }
}

// Blocks the handled signals for the length of a change of mode, so that no
// handler sees key mode half entered or half left, nor a stop lands between
// the settings being put back and key mode being marked off.
class no_handlers {
  public:
    no_handlers()
    {
        sigset_t all = handled_signals();
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~no_handlers() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    // Whether the mask put back at the end blocks SIGTSTP: it does while the
    // signal keys are keys, so that a stop from outside waits for the loop.
    void block_stop_after(bool block)
    {
        if (block)
            sigaddset(&before_, SIGTSTP);
        else
            sigdelset(&before_, SIGTSTP);
    }
    no_handlers(const no_handlers&) = delete;
    no_handlers& operator=(const no_handlers&) = delete;

  private:
    sigset_t before_;
};

// The terminal as the user had it: bracketed paste ended where it was asked
// for, and the settings key mode found put back. Async-signal-safe: the
// handlers call it too.
void put_settings_back(int fd)
{
    int paste = paste_fd.exchange(-1, std::memory_order_relaxed);
    if (paste >= 0)
        write_all(paste, paste_off, sizeof paste_off - 1);
    tcsetattr(fd, TCSANOW, &saved);
    keys_signal.store(false, std::memory_order_relaxed);
}

// TCSANOW everywhere: TCSAFLUSH would throw away what was typed ahead. With
// signal_keys, the terminal's intr, quit and susp characters come in as
// keys, for the program to act on: pasted, they are text, and a paste
// holding one never kills the run nor leaves the rest of it to the shell.
void make_key_mode(struct termios& t, bool signal_keys)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    if (signal_keys)
        t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON); // Ctrl-S and Ctrl-Q are keys like any other here
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

} // namespace

bool enter_key_mode(int fd, int paste, bool signal_keys)
{
    no_handlers during_the_change;
    if (key_fd.load(std::memory_order_relaxed) >= 0)
        return true;
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return false;
    saved = t;
    // Published only once the settings are complete, in an order the
    // compiler must keep: a handler that sees the fd reads whole settings
    // (volatile alone would order the fd only against other volatiles).
    key_fd.store(fd, std::memory_order_release);
    make_key_mode(t, signal_keys);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        key_fd.store(-1, std::memory_order_relaxed);
        return false;
    }
    keys_signal.store(signal_keys, std::memory_order_relaxed);
    during_the_change.block_stop_after(signal_keys);
    if (paste >= 0) {
        paste_fd.store(paste, std::memory_order_relaxed);
        write_all(paste, paste_on, sizeof paste_on - 1);
    }
    return true;
}

void leave_key_mode()
{
    // Off already: no handler turns key mode on, so this needs no blocking
    // (a run whose output is no terminal comes here once, for nothing).
    if (key_fd.load(std::memory_order_relaxed) < 0)
        return;
    no_handlers during_the_change;
    int fd = key_fd.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    put_settings_back(fd);
    key_fd.store(-1, std::memory_order_relaxed); // after the change: a signal before it still restores
    during_the_change.block_stop_after(false);
}

bool in_key_mode()
{
    return key_fd.load(std::memory_order_relaxed) >= 0;
}

const termios* user_settings()
{
    return &saved;
}

bool in_foreground(int fd)
{
    return tcgetpgrp(fd) == getpgrp();
}

namespace {

// Whether a SIGCONT came: it waits, blocked, until a wait lets it in.
bool continued()
{
    wait_for_input(-1, 0);
    return take_resumed();
}

} // namespace

bool wait_for_foreground(int fd)
{
    pid_t front = tcgetpgrp(fd);
    if (front < 0)
        return false; // hung up (EIO), or no longer the controlling terminal (ENOTTY)
    if (front == getpgrp())
        return true;
    // The stop comes before kill returns, and the SIGCONT that ends it stays
    // pending, blocked. With neither, the kernel threw the SIGTTIN away: the
    // group is orphaned (or was started with SIGTTIN ignored), and no shell
    // will ever bring it back. (A SIGCONT that came before is taken first.)
    continued();
    kill(0, SIGTTIN);
    return continued() || in_foreground(fd);
}

int signal_of_key(unsigned char byte)
{
    if (!keys_signal.load(std::memory_order_relaxed))
        return 0;
    const struct {
        int which, sig;
    } keys[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};
    for (auto key : keys) {
        cc_t c = saved.c_cc[key.which];
        if (c != _POSIX_VDISABLE && c == byte)
            return key.sig;
    }
    return 0;
}

// What is still unread on the terminal thrown away: tcflush(fd, TCIFLUSH), by
// the call it makes, which the program already links for the window's size.
// Async-signal-safe.
void discard_unread(int fd)
{
    ioctl(fd, TCFLSH, TCIFLUSH);
}

void signal_as_the_terminal(int fd, int sig)
{
    pid_t front = tcgetpgrp(fd);
    leave_key_mode();
    if (sig != SIGTSTP)
        discard_unread(fd); // what is still unread was meant for the run, not for the shell
    kill(front > 0 ? -front : 0, sig);
}

bool take_stop_asked()
{
    if (stop_asked == 0)
        return false;
    stop_asked = 0;
    return true;
}

void stop_here()
{
    leave_key_mode();
    kill(getpid(), SIGTSTP); // with key mode off, the handler stops at once
}

// pselect, not ppoll: the same atomic change of the signal mask, from an
// older version of the C library, which every run would otherwise pay to
// look up at start-up.
woke wait_for_input(int fd, int timeout_ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    if (fd >= 0)
        FD_SET(fd, &readable);
    struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    for (int sig : noting_signals)
        sigdelset(&waiting, sig);
    sigdelset(&waiting, SIGTSTP); // blocked, outside, while the signal keys are keys
    int ready = pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms >= 0 ? &limit : nullptr, &waiting);
    if (ready > 0)
        return woke::input;
    if (ready == 0)
        return woke::timeout;
    return woke::signal; // EINTR; any other error is treated alike, and the caller looks again
}

bool take_resumed()
{
    if (resumed == 0)
        return false;
    resumed = 0;
    return true;
}

bool take_resized()
{
    if (resized == 0)
        return false;
    resized = 0;
    return true;
}

void widths_seen(int& least, int& most)
{
    least = narrowest;
    most = widest;
    narrowest = 0;
    widest = 0;
}

// Everything below runs in signal handlers: async-signal-safe calls only.

namespace {

// The settings put back, if key mode is on and the terminal is ours: from the
// background, the change would only disturb the shell's own settings. SIGTTOU
// is blocked meanwhile, or a change from the background would stop the
// process inside the handler, for good.
void restore_terminal(bool discard_input)
{
    int fd = key_fd.load(std::memory_order_acquire);
    if (fd < 0 || !in_foreground(fd))
        return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    put_settings_back(fd);
    if (discard_input)
        discard_unread(fd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void install(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sa.sa_mask = handled_signals();
    sa.sa_flags = SA_RESTART; // an interrupted read goes on; it is not the end of input
    sigaction(sig, &sa, nullptr);
}

// The signal sent to the process again, unblocked, to be taken as its
// handling now says.
void send_again(int sig)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig);
}

// Takes the signal's own default action, so the shell sees the real cause.
void raise_by_default(int sig)
{
    signal(sig, SIG_DFL);
    send_again(sig);
}

// The run ends: the terminal as the user had it, and what the run left unread
// on it thrown away, as the terminal does on its own intr character, so that
// the shell reads none of it as commands.
extern "C" void on_ending_signal(int sig)
{
    restore_terminal(true);
    raise_by_default(sig);
}

// A fault of the program's own: the terminal put back, then the signal taken
// as it was before (a sanitizer's report, or the default death). A fault the
// kernel raised comes again when the handler returns; one that was sent is
// sent again.
extern "C" void on_fatal_signal(int sig, siginfo_t* info, void*)
{
    restore_terminal(false);
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        if (fatal_signals[i] == sig)
            sigaction(sig, &earlier[i], nullptr);
    if (info == nullptr || info->si_code <= 0)
        send_again(sig);
}

// Stopped with the terminal as the user had it, and key mode off until the
// waiting loop enters it again: in the foreground, after SIGCONT. While the
// signal keys are keys, a stop from outside is only noted: the loop reads
// what the terminal still holds for the run before it stops (stop_here).
extern "C" void on_stop_signal(int sig)
{
    if (keys_signal.load(std::memory_order_relaxed)) {
        stop_asked = 1;
        return;
    }
    int saved_errno = errno;
    restore_terminal(false);
    key_fd.store(-1, std::memory_order_relaxed);
    raise_by_default(sig); // the process stops here until SIGCONT
    install(sig, on_stop_signal);
    errno = saved_errno;
}

extern "C" void on_continue_signal(int)
{
    resumed = 1;
}

// The width each resize of a burst left, read at once: a burst that ends at
// the width it began with has still cut the rows of a terminal that does not
// reflow.
extern "C" void on_resize_signal(int)
{
    int saved_errno = errno;
    resized = 1;
    struct winsize size = {};
    int fd = key_fd.load(std::memory_order_relaxed);
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        int width = size.ws_col;
        if (narrowest == 0 || width < narrowest)
            narrowest = width;
        if (width > widest)
            widest = width;
    }
    errno = saved_errno;
}

} // namespace

void catch_signals(bool resizes)
{
    for (int sig : ending_signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            install(sig, on_ending_signal);
    }
    struct sigaction old;
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
        install(SIGTSTP, on_stop_signal);
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i) {
        struct sigaction sa = {};
        sa.sa_sigaction = on_fatal_signal;
        sa.sa_mask = handled_signals();
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(fatal_signals[i], &sa, &earlier[i]);
    }
    // Noted even if it was ignored: ignoring SIGCONT changes nothing else,
    // and without the note a resumed pause would not know to wait again.
    sigset_t noted = noted_signals();
    sigprocmask(SIG_BLOCK, &noted, nullptr);
    install(SIGCONT, on_continue_signal);
    if (resizes)
        install(SIGWINCH, on_resize_signal);
}

} // namespace vectores
