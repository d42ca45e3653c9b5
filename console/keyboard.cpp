// The keyboard's queue, and the waits for it. Without the line editor, key
// mode lasts only while a pause waits and the pause reads one byte at a time,
// so that what follows its keystroke stays in the terminal for the number
// read. With the editor, key mode lasts the whole run, the queue takes what
// the terminal has, and the pauses and the editor take their keys from it.
#include "console/keyboard.h"

#include "console/console.h"
#include "console/editing.h"
#include "console/terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

// Keys come only from the controlling terminal: standard input when it is
// that terminal, else /dev/tty, so that numbers can come from a file while
// the pauses still wait at the keyboard. A terminal that is some other
// session's is never put in key mode nor read for keys. No controlling
// terminal at all (ENXIO) means no waits.
void keyboard_open(console& con)
{
    keyboard_state& k = con.keyboard;
    int in = con.input.fd;
    if (isatty(in) && tcgetsid(in) == getsid(0)) {
        k.fd = in;
        return;
    }
    k.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    k.opened = k.fd >= 0;
}

void keyboard_close(console& con)
{
    keyboard_state& k = con.keyboard;
    leave_key_mode();
    if (k.opened)
        close(k.fd);
    k.fd = -1;
    k.opened = false;
    k.queued = 0; // what was typed ahead and never read goes with the run
}

bool keyboard_waits(const console& con)
{
    return con.output.tty && !con.output.failed && con.keyboard.fd >= 0;
}

namespace {

// How a wait for the terminal ended.
enum class got { bytes, timeout, resized, resumed, gone };

// Reads what the terminal has into the queue, waiting no longer than
// timeout_ms (-1: as long as it takes). Key mode is entered here when it is
// off: at a pause's start, and after a stop, from the settings as they are
// now, once the process is back in the foreground; in the background it
// waits for that. With the editor on, key mode off means a stop came between
// (the line is to be drawn again), and a resize is said as well. The
// terminal gone (hung up, or an end of file) ends the wait instead of
// looping on it.
got fill(console& con, int timeout_ms)
{
    keyboard_state& k = con.keyboard;
    for (;;) {
        take_resumed(); // whatever it says, the loop looks at where it stands now
        if (!in_key_mode()) {
            if (!in_foreground(k.fd)) {
                wait_for_foreground(k.fd);
                continue;
            }
            if (!enter_key_mode(k.fd, k.whole_run ? con.output.fd : -1))
                return got::gone;
            if (k.whole_run)
                return got::resumed;
        }
        if (take_resized() && k.whole_run)
            return got::resized;
        woke w = wait_for_input(k.fd, timeout_ms);
        if (w == woke::signal)
            continue;
        if (w == woke::timeout)
            return got::timeout;
        std::size_t room = k.whole_run ? sizeof k.queue - k.queued : 1;
        if (room == 0)
            return got::gone; // never with the editor, which keeps taking from the front
        ssize_t r = ::read(k.fd, k.queue + k.queued, room);
        if (r > 0) {
            k.queued += static_cast<std::size_t>(r);
            return got::bytes;
        }
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got::gone;
    }
}

// The keystroke that starts at queue[at]: its bytes are waited for when they
// are not there yet, and it is over when no more come in its time. Every
// byte of an arrow key or of a multi-byte letter goes into it, and nothing
// after it. Anything but got::bytes: the wait was cut, the queue is as it
// was, and the caller may come back.
got decode(console& con, std::size_t at, keystroke& key)
{
    keyboard_state& k = con.keyboard;
    key = keystroke{};
    key.utf8 = con.charset.utf8;
    int wait = -1;
    for (std::size_t i = at;;) {
        if (i == k.queued) {
            got g = fill(con, wait);
            if (g == got::timeout)
                return got::bytes;
            if (g != got::bytes)
                return g;
            continue;
        }
        int next = keystroke_feed(key, k.queue[i]);
        if (next < 0) // that byte is the next keystroke's
            return got::bytes;
        ++i;
        if (next == 0)
            return got::bytes;
        wait = next;
    }
}

void take(keyboard_state& k, std::size_t at, std::size_t len)
{
    std::memmove(k.queue + at, k.queue + at + len, k.queued - at - len);
    k.queued -= len;
}

// The end of pasted text in the queue from `at` on: the position right after
// its closing mark, or 0 when the mark has not come yet.
std::size_t paste_end(const keyboard_state& k, std::size_t at)
{
    static const char mark[] = "\033[201~";
    const std::size_t len = sizeof mark - 1;
    for (std::size_t i = at; i + len <= k.queued; ++i)
        if (std::memcmp(k.queue + i, mark, len) == 0)
            return i + len;
    return 0;
}

// The pause's keystroke: the first one in the queue that is no pasted text,
// which stays where it is for the numbers.
got pause_keystroke(console& con)
{
    keyboard_state& k = con.keyboard;
    std::size_t at = 0;
    bool pasted = k.in_paste;
    for (;;) {
        if (pasted) {
            std::size_t end = paste_end(k, at);
            if (end != 0) {
                at = end;
                pasted = false;
                continue;
            }
            if (k.queued == sizeof k.queue)
                k.queued = at; // pasted text longer than the queue: what did not fit is dropped
            got g = fill(con, -1);
            if (g == got::bytes || g == got::resized)
                continue;
            return g;
        }
        keystroke key;
        got g = decode(con, at, key);
        if (g != got::bytes)
            return g;
        if (keystroke_kind(key) == key_kind::paste_begin) {
            at += key.len;
            pasted = true;
            continue;
        }
        take(k, at, key.len);
        return got::bytes;
    }
}

} // namespace

bool keyboard_for_editing(console& con)
{
    keyboard_state& k = con.keyboard;
    k.whole_run = true;
    while (!in_foreground(k.fd))
        wait_for_foreground(k.fd);
    return enter_key_mode(k.fd, con.output.fd);
}

void getch(console& con)
{
    if (!keyboard_waits(con))
        return; // nobody to wait for: what is written can wait for the next write
    flush(con);
    for (;;) {
        got g = pause_keystroke(con);
        if (g == got::resumed) {
            editing_redraw_prompt(con);
            continue;
        }
        if (g != got::resized)
            break;
    }
    if (!con.keyboard.whole_run) {
        leave_key_mode();
        // Read one byte at a time, the queue holds at most the byte that cut a
        // keystroke short; the terminal's line mode, which reads the numbers
        // now, cannot have it back.
        con.keyboard.queued = 0;
    }
}

key_event next_key(console& con, input_key& out)
{
    keyboard_state& k = con.keyboard;
    for (;;) {
        keystroke key;
        got g = decode(con, 0, key);
        if (g == got::resized)
            return key_event::resized;
        if (g == got::resumed)
            return key_event::resumed;
        if (g != got::bytes)
            return key_event::gone;
        key_kind kind = keystroke_kind(key);
        take(k, 0, key.len);
        if (kind == key_kind::paste_begin || kind == key_kind::paste_end) {
            k.in_paste = kind == key_kind::paste_begin;
            continue;
        }
        if (k.in_paste && kind != key_kind::character && kind != key_kind::control)
            continue; // an escape sequence in pasted text: nothing to type
        out.kind = kind;
        out.pasted = k.in_paste;
        out.len = key.len < sizeof out.bytes ? key.len : sizeof out.bytes;
        std::memcpy(out.bytes, key.bytes, out.len);
        return key_event::key;
    }
}

bool keyboard_has_more(const console& con)
{
    return con.keyboard.queued > 0;
}

} // namespace vectores
