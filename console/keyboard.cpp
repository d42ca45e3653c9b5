// The waits for the keyboard. Without the line editor, key mode lasts only
// while a pause waits and the pause reads one byte at a time, so that what
// follows its keystroke stays in the terminal for the number read. With the
// editor, key mode lasts the whole run, the queue takes what the terminal
// has, and the pauses and the editor take their keys from it.
#include "console/keyboard.h"

#include "console/terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {

// The key queue's store: the keys typed ahead, and up to 68 KiB of pasted
// text that a pause leaves for the numbers, with the spare bytes behind them
// that a cut paste's end and the keys after it need. Static rather than in
// the console, which lives on main's stack: a frame that large would be
// probed page by page on every run, and a run whose output is no terminal
// never touches it.
constexpr std::size_t kept_paste = std::size_t{68} * 1024;
constexpr std::size_t queue_spare =
    std::size_t{4} * 1024; // also what each read takes of a paste being dropped
unsigned char queue_store[kept_paste + queue_spare];

} // namespace

// Keys come only from the controlling terminal: standard input when it is
// that terminal, else /dev/tty, so that numbers can come from a file while
// the pauses still wait at the keyboard. A terminal that is some other
// session's is never put in key mode nor read for keys. No controlling
// terminal at all (ENXIO) means no waits.
void keyboard_open(keyboard_state& k, int in_fd, bool utf8)
{
    key_queue_open(k.queue, queue_store, sizeof queue_store, queue_spare, utf8);
    if (isatty(in_fd) && tcgetsid(in_fd) == getsid(0)) {
        k.fd = in_fd;
        return;
    }
    k.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    k.opened = k.fd >= 0;
}

void keyboard_close(keyboard_state& k)
{
    leave_key_mode();
    if (k.opened)
        close(k.fd);
    k.fd = -1;
    k.opened = false;
    key_queue_clear(k.queue); // what was typed ahead and never read goes with the run
}

int keyboard_fd(const keyboard_state& k)
{
    return k.fd;
}

namespace {

// No resize for this long: a burst of them is over.
constexpr int resize_settle_ms = 100;

// How a wait for the terminal ended.
enum class got { bytes, timeout, resized, resumed, gone };

// The terminal that can never be had again: every wait ends at once.
got lost(keyboard_state& k)
{
    k.lost = true;
    return got::gone;
}

// What the terminal still holds for the run, read into the queue before a
// stop from outside, so that the shell reads none of it; what does not fit
// is thrown away.
void drain(keyboard_state& k)
{
    for (;;) {
        woke w = wait_for_input(k.fd, 0);
        if (w == woke::signal)
            continue;
        if (w == woke::timeout)
            return;
        std::size_t room = 0;
        unsigned char* to = key_queue_room(k.queue, room);
        if (room == 0) {
            discard_unread(k.fd);
            return;
        }
        ssize_t r = ::read(k.fd, to, room);
        if (r <= 0)
            return;
        key_queue_added(k.queue, static_cast<std::size_t>(r));
    }
}

// Reads what the terminal has into the queue, no more than `most` bytes (0:
// as many as fit), waiting no longer than timeout_ms (-1: as long as it
// takes). Key mode is entered here when it is
// off: at a pause's start, and after a stop, from the settings as they are
// now, once the process is back in the foreground; in the background it
// waits for that. With the editor on, key mode off means a stop came between
// (the line is to be drawn again), and a resize is said as well. The
// terminal gone (hung up, an end of file, or a background that no shell will
// bring to the foreground) ends the wait, and every later one, instead of
// looping on it.
got fill(keyboard_state& k, int timeout_ms, std::size_t most)
{
    for (;;) {
        take_resumed(); // whatever it says, the loop looks at where it stands now
        if (take_stop_asked()) {
            drain(k);
            stop_here();
            continue;
        }
        if (!in_key_mode()) {
            if (!in_foreground(k.fd)) {
                if (!wait_for_foreground(k.fd))
                    return lost(k);
                continue;
            }
            if (!enter_key_mode(k.fd, k.paste_fd, k.whole_run))
                return lost(k);
            if (k.whole_run)
                return got::resumed;
        }
        if (take_resized() && k.whole_run) {
            // A burst of resizes (a window's edge dragged) is drawn once,
            // when it is over, at the size it ends with.
            while (wait_for_input(-1, resize_settle_ms) == woke::signal && take_resized()) {
            }
            return got::resized;
        }
        woke w = wait_for_input(k.fd, timeout_ms);
        if (w == woke::signal)
            continue;
        if (w == woke::timeout)
            return got::timeout;
        std::size_t room = 0;
        unsigned char* to = key_queue_room(k.queue, room);
        if (!k.whole_run) // in line mode, what follows the keystroke is the numbers'
            most = 1;
        if (most > 0 && room > most)
            room = most;
        ssize_t r = ::read(k.fd, to, room);
        if (r > 0) {
            key_queue_added(k.queue, static_cast<std::size_t>(r));
            return got::bytes;
        }
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return lost(k);
    }
}

// Pasted text past what the queue keeps was cut at its last line end: the
// screen says so, on a line of its own below the pause's prompt, and writes
// the prompt again below it, where the pause waits (and where a stop has it
// written again after fg).
void say_paste_cut(output_state& o)
{
    static_assert(kept_paste == std::size_t{68} * 1024, "the size said");
    const char* prompt = nullptr;
    std::size_t len = 0;
    bool again = record_line(output_line(o), prompt, len) && len > 0;
    char copy[sizeof line_record::bytes];
    if (again)
        std::memcpy(copy, prompt, len);
    start_line(o);
    put(o, "(El texto pegado no cabe entero: se guardan sus líneas hasta 68 KiB y se descarta el resto.)");
    put_line_ends(o, 1);
    if (again)
        put_as_is(o, copy, len);
    flush(o);
}

} // namespace

bool keyboard_for_editing(keyboard_state& k, int paste_fd)
{
    while (!in_foreground(k.fd))
        if (!wait_for_foreground(k.fd)) {
            k.lost = true;
            return false;
        }
    k.whole_run = enter_key_mode(k.fd, paste_fd, true);
    if (k.whole_run)
        k.paste_fd = paste_fd;
    return k.whole_run;
}

namespace {

// The wait itself, out of getch, which every pause of a run into a file
// passes through and leaves at once.
[[gnu::noinline]] void wait_for_the_key(keyboard_state& k, output_state& o, screen_state& s)
{
    flush(o);
    bool waited_out = false;
    for (;;) {
        queue_answer a = key_queue_pause(k.queue, waited_out);
        if (key_queue_was_cut(k.queue))
            say_paste_cut(o);
        int sig = a.ready && a.taken == 1 ? signal_of_key(a.first) : 0;
        if (sig != 0) { // after a stop, the pause waits again
            signal_as_the_terminal(k.fd, sig);
            waited_out = false;
            continue;
        }
        if (a.ready)
            break;
        got g = fill(k, a.wait_ms, a.most);
        waited_out = g == got::timeout;
        if (g == got::gone)
            break;
        if (g == got::resumed) {
            screen_write_line_again(s, o);
            flush(o);
        }
    }
    // What the queue read before this pause began (keys typed while the
    // screens were written) cannot be given back to the terminal: after the
    // last pause, that much goes with the run.
    if (!k.whole_run) {
        leave_key_mode();
        // Read one byte at a time, the queue holds at most the byte that cut a
        // keystroke short; the terminal's line mode, which reads the numbers
        // now, cannot have it back.
        key_queue_clear(k.queue);
    }
}

} // namespace

void getch(keyboard_state& k, output_state& o, screen_state& s)
{
    if (!output_to_terminal(o) || output_failed(o) || k.fd < 0 || k.lost)
        return; // nobody to wait for: what is written can wait for the next write
    wait_for_the_key(k, o, s);
}

key_event next_key(keyboard_state& k, input_key& key)
{
    bool waited_out = false;
    for (;;) {
        queue_answer a = key_queue_next(k.queue, waited_out, key);
        int sig = a.ready && !key.pasted && key.len == 1 ? signal_of_key(key.bytes[0]) : 0;
        if (sig != 0) { // after a stop, the wait goes on, and says so
            signal_as_the_terminal(k.fd, sig);
            waited_out = false;
            continue;
        }
        if (a.ready)
            return key_event::key;
        got g = fill(k, a.wait_ms, a.most);
        waited_out = g == got::timeout;
        if (g == got::resized)
            return key_event::resized;
        if (g == got::resumed)
            return key_event::resumed;
        if (g == got::gone)
            return key_event::gone;
    }
}

bool keyboard_has_more(const keyboard_state& k)
{
    return key_queue_has_more(k.queue);
}

} // namespace vectores
