// The terminal's settings, and the signals that must not leave them changed.
//
// The program's global state is here, because signal handlers must be able
// to reach it from anywhere:
//   term_fd   the controlling terminal, or -1 (opened: it was opened here);
//   saved     the user's settings, which key mode is made from and puts back;
//   ours      key mode as it was last set, to tell whether it still stands;
//   key_fd    term_fd while key mode is on, else -1;
//   editing, paste_to  key mode's signal keys are keys, and where it asks
//             for bracketed paste (-1: nowhere); paste_fd  where it has;
//   resumed, resized, stop_asked, ended  what the handlers noted, for the wait;
//   narrowest, widest  the widths it found, for a burst that ends where it began;
//   paste_part  whether a paste is still coming, for an end (-1: none);
//   handled, noted, waiting, held_off, held_on  the sets of signals, made once;
//   earlier   how the faults were handled before, to hand them back.
// Three more globals live elsewhere, none of them seen by a handler:
//   queue_store (console/keyboard.cpp) and screen_ring (console/output.cpp),
//     stores too large for main's stack, which every run would pay to probe;
//   collecting (console/terminfo.cpp), a pointer set only for the length of
//     one call into the terminfo library.
#include "console/terminal.h"

#include "console/keystroke.h"
#include "console/paste_watch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/times.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {

std::atomic<int> term_fd{-1};
bool opened = false;
struct termios saved;
struct termios ours;
bool have_saved = false;
std::atomic<int> key_fd{-1};
bool editing = false;
int paste_to = -1;
std::atomic<int> paste_fd{-1};
std::atomic<bool> keys_signal{false};
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t narrowest = 0, widest = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t ended = 0;
std::atomic<int> paste_part{-1};

static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");
static_assert(std::atomic<bool>::is_always_lock_free, "read in signal handlers");

const char paste_on[] = "\033[?2004h";
const char paste_off[] = "\033[?2004l";

// Every signal whose default ends the process, but the faults below and the
// real-time ones: the run ends by them, the terminal put back. The real-time
// signals, which no terminal or shell sends, and which programs send only to
// programs that agreed to take them, keep their default: a handler for each
// of the thirty-two would cost every run on a terminal more than all the
// others.
const int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// A fault of the program's own, or one sent as if it were: never blocked,
// since a fault the kernel raises while it is blocked kills at once.
const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t fatal_count = sizeof fatal_signals / sizeof fatal_signals[0];
struct sigaction earlier[fatal_count];
const int noting_signals[] = {SIGCONT, SIGWINCH}; // they only note their coming

sigset_t handled; // a handler runs with all of them blocked, so that no other cuts into its restore
sigset_t noted;   // blocked but while waiting
sigset_t waiting; // the mask while waiting: the one the program started with, less the noted ones

// The mask with key mode off, and on: the ending signals held too, and
// Ctrl-Z's with the editor.
sigset_t held_off, held_on;

// Each signal of the list.
template <typename F> void for_each_ending(F f)
{
    for (int sig : ending_signals)
        f(sig);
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

bool in_foreground(int fd)
{
    return tcgetpgrp(fd) == getpgrp();
}

// The settings key mode last set, still on the terminal: nobody changed them
// behind the program's back (a stop that ran no handler leaves them so).
bool ours_stand(int fd)
{
    struct termios now;
    if (!have_saved || tcgetattr(fd, &now) != 0)
        return false;
    return now.c_iflag == ours.c_iflag && now.c_oflag == ours.c_oflag && now.c_cflag == ours.c_cflag &&
           now.c_lflag == ours.c_lflag && std::memcmp(now.c_cc, ours.c_cc, sizeof now.c_cc) == 0;
}

// Blocks the handled signals for the length of a change of mode, so that no
// handler sees key mode half entered or half left, nor a stop lands between
// the settings being put back and key mode being marked off. With
// `from_the_background`, SIGTTOU too: the change is made from there, rather
// than stopping the process. Without it, the terminal stops a process that
// finds itself in the background at the moment of the change, as it stops
// one that reads there, until the shell brings it back.
class no_handlers {
  public:
    explicit no_handlers(bool from_the_background)
    {
        sigset_t all = handled;
        if (from_the_background)
            sigaddset(&all, SIGTTOU);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~no_handlers() { sigprocmask(SIG_SETMASK, after_, nullptr); }
    // Whether the mask put back at the end holds the ending signals and
    // Ctrl-Z's: it does while key mode is on, so that they wait for the wait.
    void hold_after(bool hold) { after_ = hold ? &held_on : &held_off; }
    no_handlers(const no_handlers&) = delete;
    no_handlers& operator=(const no_handlers&) = delete;

  private:
    sigset_t before_;
    const sigset_t* after_ = &before_;
};

// The terminal as the user had it: bracketed paste ended where it was asked
// for, and the settings key mode found put back, where key mode's settings
// still stand. Where they do not, somebody else set the terminal while the
// program was stopped (the shell, or the user with stty): those settings are
// the user's now, and stay. Key mode is off afterwards. Async-signal-safe:
// the handlers call it too, with SIGTTOU blocked.
void put_settings_back(int fd)
{
    if (ours_stand(fd)) {
        int paste = paste_fd.exchange(-1, std::memory_order_relaxed);
        if (paste >= 0)
            write_all(paste, paste_off, sizeof paste_off - 1);
        tcsetattr(fd, TCSANOW, &saved);
    }
    paste_fd.store(-1, std::memory_order_relaxed);
    keys_signal.store(false, std::memory_order_relaxed);
    key_fd.store(-1, std::memory_order_relaxed); // after the change: a signal before it still restores
}

// TCSANOW everywhere: TCSAFLUSH would throw away what was typed ahead. With
// the editor on, the terminal's intr, quit and susp characters come in as
// keys, for the program to act on: pasted, they are text, and a paste
// holding one never kills the run nor leaves the rest of it to the shell.
void make_key_mode(struct termios& t)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    if (editing)
        t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON); // Ctrl-S and Ctrl-Q are keys like any other here
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// What is still unread on the terminal thrown away: tcflush(fd, TCIFLUSH), by
// the call it makes, which the program already links for the window's size.
// Async-signal-safe.
void discard_unread(int fd)
{
    ioctl(fd, TCFLSH, TCIFLUSH);
}

// The signals the handlers note let in, for the notes to be there when the
// wait looks: a SIGCONT after a stop, an end after a signal sent.
void let_notes_in()
{
    struct timespec none = {0, 0};
    pselect(0, nullptr, nullptr, nullptr, &none, &waiting);
}

// A clock that only goes forward: times(), which is async-signal-safe and,
// unlike clock_gettime, costs no run a look-up of a newer version of the C
// library at start-up. Its ticks, a hundredth of a second on Linux, are
// fine enough for waits of a second. Asked for only where a paste is still
// coming.
long monotonic_ms()
{
    long ticks = sysconf(_SC_CLK_TCK); // read from what the kernel gave the process: no call of its own
    struct tms spent;
    return static_cast<long>(times(&spent)) * 1000L / (ticks > 0 ? ticks : 100);
}

// What is still coming of a paste read and dropped, in key mode (nothing of
// it echoed): up to its end mark, a quiet second, or two seconds in all, so
// that the shell reads none of it. Async-signal-safe.
void drop_the_paste(int fd)
{
    int part = paste_part.load(std::memory_order_relaxed);
    if (part < 0)
        return;
    auto mark = static_cast<unsigned char>(part);
    long until = monotonic_ms() + paste_drop_ms;
    constexpr long paste_quiet_ms = quiet_link_ms;
    unsigned char bytes[4096];
    for (;;) {
        long left = until - monotonic_ms();
        if (left <= 0)
            return;
        long quiet = left < paste_quiet_ms ? left : paste_quiet_ms;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval limit = {quiet / 1000, (quiet % 1000) * 1000};
        int ready = select(fd + 1, &readable, nullptr, nullptr, &limit);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        ssize_t r = ::read(fd, bytes, sizeof bytes);
        if (r <= 0)
            return;
        for (ssize_t i = 0; i < r; ++i) {
            mark = paste_end_mark_after(mark, bytes[i]);
            if (mark == paste_end_mark_len)
                return; // what follows the mark is thrown away with the rest
        }
    }
}

// Takes the signal's own default action, so the shell sees the real cause:
// sent to the process again, unblocked. The first process of a PID namespace
// takes no default action that ends it: it exits as a shell reports a death
// by that signal.
[[noreturn]] void end_by_default(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
}

// The run ends: a paste still coming dropped, the terminal as the user had
// it, and what the run left unread on it thrown away, as the terminal does
// on its own intr character, so that the shell reads none of it as
// commands. Async-signal-safe.
void end_the_run()
{
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    int keys = key_fd.load(std::memory_order_acquire);
    if (keys >= 0) {
        if (in_foreground(keys))
            drop_the_paste(keys);
        put_settings_back(keys);
    }
    int fd = term_fd.load(std::memory_order_relaxed);
    if (fd >= 0 && in_foreground(fd))
        discard_unread(fd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The port's calls on this terminal.

place where(void*)
{
    pid_t front = tcgetpgrp(term_fd.load(std::memory_order_relaxed));
    if (front < 0)
        return place::gone; // hung up (EIO), or no longer the controlling terminal (ENOTTY)
    return front == getpgrp() ? place::foreground : place::background;
}

void keys_off(void*)
{
    // Off already: no handler turns key mode on, so this needs no blocking
    // (a run whose output is no terminal comes here once, for nothing).
    if (key_fd.load(std::memory_order_relaxed) < 0)
        return;
    no_handlers during_the_change(true);
    int fd = key_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        put_settings_back(fd);
    during_the_change.hold_after(false);
}

// In the background the user's settings stand: key mode is left (a stop that
// ran no handler may have left its settings on the terminal, which the shell
// would read with). Then a read of nothing, which the terminal answers as it
// does any read from the background: it stops the group, until the shell
// brings it to the foreground; or, for a group no shell can bring back,
// refuses it (EIO). Unlike a SIGTTIN sent by hand, the terminal decides that
// at the moment of the read: an fg just before it cannot be followed by a stop.
bool to_front(void* self)
{
    keys_off(self);
    char none = 0;
    ssize_t r = ::read(term_fd.load(std::memory_order_relaxed), &none, 0);
    bool refused = r < 0 && errno == EIO;
    let_notes_in();
    return !refused;
}

bool keys_on(void*)
{
    no_handlers during_the_change(false);
    int fd = term_fd.load(std::memory_order_relaxed);
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return false;
    // Read afresh each time, since the user may have changed them while the
    // program was stopped; unless what stands is key mode's own, left by a
    // stop that ran no handler.
    if (!(key_fd.load(std::memory_order_relaxed) >= 0 && ours_stand(fd)))
        saved = t;
    have_saved = true;
    // Published only once the settings are complete, in an order the
    // compiler must keep: a handler that sees the fd reads whole settings
    // (volatile alone would order the fd only against other volatiles).
    key_fd.store(fd, std::memory_order_release);
    t = saved;
    make_key_mode(t);
    ours = t;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        key_fd.store(-1, std::memory_order_relaxed);
        return false;
    }
    keys_signal.store(editing, std::memory_order_relaxed);
    during_the_change.hold_after(true);
    if (paste_to >= 0) { // asked again each time: a shell may have ended it meanwhile
        paste_fd.store(paste_to, std::memory_order_relaxed);
        write_all(paste_to, paste_on, sizeof paste_on - 1);
    }
    return true;
}

// Read from the settings key mode found: the user's own, with isig off when
// the user switched the signal keys off (stty -isig).
signal_keys keys(void*)
{
    auto key = [](int which) {
        cc_t c = saved.c_cc[which];
        return static_cast<unsigned char>(c == _POSIX_VDISABLE ? 0 : c);
    };
    return {(saved.c_lflag & ISIG) != 0, key(VINTR), key(VQUIT), key(VSUSP)};
}

// pselect, not ppoll: the same atomic change of the signal mask, from an
// older version of the C library, which every run would otherwise pay to
// look up at start-up.
woke wait(void*, bool for_input, int timeout_ms)
{
    int fd = for_input ? term_fd.load(std::memory_order_relaxed) : -1;
    fd_set readable;
    FD_ZERO(&readable);
    if (fd >= 0)
        FD_SET(fd, &readable);
    struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int ready = pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms >= 0 ? &limit : nullptr, &waiting);
    if (ready > 0)
        return woke::input;
    if (ready == 0)
        return woke::timeout;
    return woke::signal; // EINTR; any other error is treated alike, and the caller looks again
}

long read_keys(void*, unsigned char* to, std::size_t room)
{
    ssize_t r = ::read(term_fd.load(std::memory_order_relaxed), to, room);
    if (r > 0)
        return r;
    if (r < 0 && (errno == EINTR || errno == EAGAIN))
        return -2;
    return r == 0 ? 0 : -1;
}

terminal_notes take_notes(void*)
{
    terminal_notes n;
    n.resumed = resumed != 0;
    n.resized = resized != 0;
    n.stop_asked = stop_asked != 0;
    n.ended = ended;
    resumed = 0;
    resized = 0;
    stop_asked = 0;
    ended = 0;
    return n;
}

void discard(void*)
{
    discard_unread(term_fd.load(std::memory_order_relaxed));
}

void paste_coming(void*, int end_mark_part)
{
    paste_part.store(end_mark_part, std::memory_order_relaxed);
}

// The stop, as the terminal makes it for its susp character: SIGTSTP to the
// foreground group, or to this process alone for a stop asked from outside,
// taken here at once by its default action rather than noted. Key mode is
// off already. Nothing stops a process that ignores SIGTSTP, the first
// process of a PID namespace, nor a group no shell could bring back.
void stop(void*, bool group)
{
    struct sigaction mine;
    if (sigaction(SIGTSTP, nullptr, &mine) != 0 || mine.sa_handler == SIG_IGN)
        return;
    signal(SIGTSTP, SIG_DFL);
    pid_t front = tcgetpgrp(term_fd.load(std::memory_order_relaxed));
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, &before);
    kill(group && front > 0 ? -front : getpid(), SIGTSTP); // the process stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    let_notes_in();
}

void send(void*, signal_key key)
{
    int sig = key == signal_key::quit ? SIGQUIT : SIGINT;
    pid_t front = tcgetpgrp(term_fd.load(std::memory_order_relaxed));
    kill(front > 0 ? -front : 0, sig);
    let_notes_in();
}

void end(void*, int sig)
{
    end_the_run();
    end_by_default(sig);
}

long now_ms(void*)
{
    return monotonic_ms();
}

const terminal_port the_terminal = {
    nullptr,    where,   to_front,     keys_on, keys_off, keys, wait,   read_keys,
    take_notes, discard, paste_coming, stop,    send,     end,  now_ms,
};

} // namespace

int terminal_open(int in_fd)
{
    int fd = in_fd;
    if (!isatty(in_fd) || tcgetsid(in_fd) != getsid(0)) {
        // Keys come only from the controlling terminal: numbers can come
        // from a file while the pauses still wait at the keyboard. No
        // controlling terminal at all (ENXIO) means no waits.
        fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        opened = fd >= 0;
    }
    term_fd.store(fd, std::memory_order_relaxed);
    return fd;
}

void terminal_close()
{
    keys_off(nullptr);
    int fd = term_fd.exchange(-1, std::memory_order_relaxed);
    if (opened && fd >= 0)
        close(fd);
    opened = false;
}

void terminal_for_editing(int paste)
{
    editing = true;
    paste_to = paste;
    sigaddset(&held_on, SIGTSTP);
}

const terminal_port& terminal_port_of_the_run()
{
    return the_terminal;
}

const termios* user_settings()
{
    return &saved;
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

// The handler installed; with `unless_ignored`, not where the program was
// started with the signal ignored, which stays ignored (one call for the
// common case: there are many signals to set up).
void install(int sig, void (*handler)(int), bool unless_ignored = false)
{
    struct sigaction sa = {}, old;
    sa.sa_handler = handler;
    sa.sa_mask = handled;
    sa.sa_flags = SA_RESTART; // an interrupted read goes on; it is not the end of input
    if (sigaction(sig, &sa, &old) == 0 && unless_ignored && old.sa_handler == SIG_IGN)
        sigaction(sig, &old, nullptr);
}

// The run ends. While key mode is on, the signal is let in only while the
// wait waits: it is noted there, and the wait ends the run itself.
extern "C" void on_ending_signal(int sig)
{
    if (key_fd.load(std::memory_order_acquire) >= 0) {
        ended = sig;
        return;
    }
    end_the_run();
    end_by_default(sig);
}

// A fault of the program's own: the terminal put back, then the signal taken
// as it was before (a sanitizer's report, or the default death). A fault the
// kernel raised comes again when the handler returns; one that was sent is
// sent again, and where that does not end the process (the first process of
// a PID namespace), it exits.
extern "C" void on_fatal_signal(int sig, siginfo_t* info, void*)
{
    end_the_run();
    for (std::size_t i = 0; i < fatal_count; ++i)
        if (fatal_signals[i] == sig)
            sigaction(sig, &earlier[i], nullptr);
    if (info != nullptr && info->si_code > 0)
        return;
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
}

// Stopped with the terminal as the user had it, and key mode off until the
// wait enters it again: in the foreground, after SIGCONT. While the signal
// keys are keys, a stop from outside is only noted: the wait reads what the
// terminal still holds for the run before it stops.
extern "C" void on_stop_signal(int sig)
{
    if (keys_signal.load(std::memory_order_relaxed)) {
        stop_asked = 1;
        return;
    }
    int saved_errno = errno;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    int fd = key_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        put_settings_back(fd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig); // the process stops here until SIGCONT
    install(sig, on_stop_signal);
    // Key mode is off: the wait sets it again, whether the process stopped
    // or not (the first process of a PID namespace does not, nor does a
    // group no shell could bring back).
    resumed = 1;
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
    sigemptyset(&handled);
    for_each_ending([](int sig) { sigaddset(&handled, sig); });
    sigaddset(&handled, SIGTSTP);
    sigemptyset(&noted);
    for (int sig : noting_signals) {
        sigaddset(&noted, sig);
        sigaddset(&handled, sig);
    }
    for_each_ending([](int sig) { install(sig, on_ending_signal, true); });
    install(SIGTSTP, on_stop_signal, true);
    for (std::size_t i = 0; i < fatal_count; ++i) {
        struct sigaction sa = {};
        sa.sa_sigaction = on_fatal_signal;
        sa.sa_mask = handled;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(fatal_signals[i], &sa, &earlier[i]);
    }
    // Noted even if it was ignored: ignoring SIGCONT changes nothing else,
    // and without the note a resumed pause would not know to wait again.
    sigprocmask(SIG_BLOCK, &noted, &waiting);
    held_off = waiting;
    for (int sig : noting_signals)
        sigaddset(&held_off, sig);
    held_on = held_off;
    for_each_ending([](int sig) { sigaddset(&held_on, sig); });
    for (int sig : noting_signals)
        sigdelset(&waiting, sig);
    sigdelset(&waiting, SIGTSTP); // blocked, outside, while the signal keys are keys
    install(SIGCONT, on_continue_signal);
    if (resizes)
        install(SIGWINCH, on_resize_signal);
}

} // namespace vectores
