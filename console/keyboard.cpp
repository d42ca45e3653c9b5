// The waits for the keyboard. Without the line editor, key mode lasts only
// while a pause waits and the pause reads one byte at a time, so that what
// follows its keystroke stays in the terminal for the number read. With the
// editor, key mode lasts the whole run, the queue takes what the terminal
// has, and the pauses and the editor take their keys from it. What to do at
// each step of a wait is the wait's own decision (waiting.h); this file does
// it, on the terminal's port.
#include "console/keyboard.h"

#include "console/redraw.h"

#include <cstring>
#include <string_view>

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

// No resize for this long: a burst of them is over.
constexpr int resize_settle_ms = 100;

} // namespace

void keyboard_open(keyboard_state& k, const terminal_port* port, bool utf8)
{
    key_queue_open(k.queue, queue_store, sizeof queue_store, queue_spare, utf8);
    k.port = port;
}

void keyboard_close(keyboard_state& k)
{
    if (k.port != nullptr)
        k.port->keys_off(k.port->self);
    k.port = nullptr;
    key_queue_clear(k.queue); // what was typed ahead and never read goes with the run
}

namespace {

// How a wait for the terminal ended.
enum class got { bytes, timeout, resized, resumed, again, gone };

// Bytes read from the terminal, into the queue: seen first by the watch, so
// that an end knows whether a paste is still coming, whatever the queue
// keeps of them.
void take_in(keyboard_state& k, unsigned char* bytes, std::size_t len)
{
    paste_watch_bytes(k.watch, bytes, len);
    k.port->paste_coming(k.port->self, paste_watch_coming(k.watch));
    key_queue_added(k.queue, len);
}

// Reads what the terminal has into the queue, no more than `most` bytes (0:
// as many as fit). In line mode, what follows the keystroke is the numbers':
// one byte at a time.
long read_some(keyboard_state& k, std::size_t most)
{
    std::size_t room = 0;
    unsigned char* to = key_queue_room(k.queue, room);
    if (!k.wait.editor)
        most = 1;
    if (most > 0 && room > most)
        room = most;
    long r = k.port->read(k.port->self, to, room);
    if (r > 0)
        take_in(k, to, static_cast<std::size_t>(r));
    return r;
}

// What the terminal still holds for the run, read into the queue before a
// stop, so that a shell that reads the terminal while the job is stopped
// reads none of it: a paste still coming, up to its end, as long as an end
// of the run would wait for it. What does not fit is thrown away. A signal
// ends the drain, for the wait to look at first.
wait_result drain(keyboard_state& k)
{
    const terminal_port& t = *k.port;
    long until = t.now_ms(t.self) + paste_drop_ms;
    wait_result kept;
    for (;;) {
        long left = until - t.now_ms(t.self);
        bool coming = paste_watch_coming(k.watch) >= 0 && left > 0;
        long quiet = left < quiet_link_ms ? left : quiet_link_ms;
        kept.woken = t.wait(t.self, true, coming ? static_cast<int>(quiet) : 0);
        if (kept.woken != woke::input)
            return kept;
        std::size_t room = 0;
        unsigned char* to = key_queue_room(k.queue, room);
        unsigned char dropped[256];
        if (room == 0) {
            to = dropped;
            room = sizeof dropped;
        }
        long r = t.read(t.self, to, room);
        if (r == -2)
            continue;
        if (r <= 0) {
            kept.woken = woke::timeout; // nothing more will come
            return kept;
        }
        if (to == dropped) {
            paste_watch_bytes(k.watch, to, static_cast<std::size_t>(r));
        } else {
            take_in(k, to, static_cast<std::size_t>(r));
            kept.got += r;
        }
    }
}

// One of the steps the wait makes itself, on the terminal: what came of it.
// The timeout and `most` are the wait's for input and its read.
wait_result make_the_step(keyboard_state& k, const wait_step& step, int timeout_ms, std::size_t most)
{
    const terminal_port& t = *k.port;
    wait_result r;
    switch (step.what) {
    case wait_do::end:
        t.end(t.self, step.sig);
        break;
    case wait_do::drain:
        r = drain(k);
        break;
    case wait_do::stop:
        t.keys_off(t.self);
        t.stop(t.self, step.group);
        break;
    case wait_do::send:
        t.discard(t.self); // what is still unread was meant for the run, not for the shell
        t.send(t.self, step.key);
        break;
    case wait_do::look:
        r.where = t.where(t.self);
        break;
    case wait_do::to_front:
        r.done = t.to_front(t.self);
        break;
    case wait_do::keys_on:
        r.done = t.keys_on(t.self);
        k.signals = t.keys(t.self);
        break;
    case wait_do::settle:
        r.woken = t.wait(t.self, false, resize_settle_ms);
        break;
    case wait_do::wait:
        r.woken = t.wait(t.self, true, timeout_ms);
        break;
    case wait_do::read:
        r.got = read_some(k, most);
        break;
    default: // the steps that tell the caller
        break;
    }
    return r;
}

// The steps that end the wait, by what they tell the caller: false for a
// step the wait makes itself.
bool tells(wait_do what, got& told)
{
    switch (what) {
    case wait_do::bytes:
        told = got::bytes;
        return true;
    case wait_do::timed_out:
        told = got::timeout;
        return true;
    case wait_do::resumed:
        told = got::resumed;
        return true;
    case wait_do::resized:
        told = got::resized;
        return true;
    case wait_do::again:
        told = got::again;
        return true;
    case wait_do::lost:
        told = got::gone;
        return true;
    default:
        return false;
    }
}

// One wait, step by step as the wait decides, until it has something to
// tell: bytes read into the queue (no more than `most`), the wait of
// timeout_ms run out (-1: none), a resize, a resume, or the terminal gone. A
// typed signal key is acted on first; with keys_only, the wait is over once
// key mode is on.
got wait_for(keyboard_state& k, int timeout_ms, std::size_t most, signal_key typed = signal_key::none,
             bool keys_only = false)
{
    const terminal_port& t = *k.port;
    wait_begin(k.wait, typed, keys_only);
    for (;;) {
        wait_noted(k.wait, t.take_notes(t.self));
        wait_step step = wait_next(k.wait);
        got told = got::gone;
        if (tells(step.what, told))
            return told;
        wait_done(k.wait, step, make_the_step(k, step, timeout_ms, most));
    }
}

// A typed byte that is one of the terminal's signal keys as the user set
// them: keys only while the editor is on (without it, the terminal itself
// acts on them), and only where the user left the terminal acting on them.
signal_key signal_of(const keyboard_state& k, unsigned char byte)
{
    const signal_keys& keys = k.signals;
    if (!k.wait.editor || !keys.on || byte == 0)
        return signal_key::none;
    if (byte == keys.intr)
        return signal_key::interrupt;
    if (byte == keys.quit)
        return signal_key::quit;
    if (byte == keys.susp)
        return signal_key::suspend;
    return signal_key::none;
}

// Pasted text past what the queue keeps was cut at its last line end: the
// screen says so, on a line of its own below the pause's prompt, and writes
// the prompt again below it.
void say_paste_cut(output_state& o)
{
    static_assert(kept_paste == std::size_t{68} * 1024, "the size said");
    redraw_prompt_below(
        o, "(El texto pegado no cabe entero: se guardan sus líneas hasta 68 KiB y se descarta el resto.)");
}

} // namespace

bool keyboard_for_editing(keyboard_state& k)
{
    k.wait.editor = true;
    return wait_for(k, -1, 0, signal_key::none, true) != got::gone;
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
        signal_key typed = a.ready && a.taken == 1 ? signal_of(k, a.first) : signal_key::none;
        if (a.ready && typed == signal_key::none)
            break;
        // A signal key is no pause's key: after a stop, the pause waits again.
        got g = typed != signal_key::none ? wait_for(k, -1, 0, typed) : wait_for(k, a.wait_ms, a.most);
        waited_out = g == got::timeout;
        if (g == got::gone)
            break;
        if (g == got::resumed) {
            redraw_line(s, o);
            flush(o);
        }
    }
    // What the queue read before this pause began (keys typed while the
    // screens were written) cannot be given back to the terminal: after the
    // last pause, that much goes with the run.
    if (!k.wait.editor) {
        k.port->keys_off(k.port->self);
        wait_keys_left(k.wait);
        // Read one byte at a time, the queue holds at most the byte that cut a
        // keystroke short; the terminal's line mode, which reads the numbers
        // now, cannot have it back.
        key_queue_clear(k.queue);
    }
}

} // namespace

void getch(keyboard_state& k, output_state& o, screen_state& s)
{
    if (!output_to_terminal(o) || output_failed(o) || k.port == nullptr || k.wait.lost)
        return; // nobody to wait for: what is written can wait for the next write
    wait_for_the_key(k, o, s);
}

key_event next_key(keyboard_state& k, input_key& key)
{
    bool waited_out = false;
    for (;;) {
        queue_answer a = key_queue_next(k.queue, waited_out, key);
        signal_key typed =
            a.ready && !key.pasted && key.len == 1 ? signal_of(k, key.bytes[0]) : signal_key::none;
        if (a.ready && typed == signal_key::none)
            return key_event::key;
        // A signal key is no key: after a stop, the wait goes on, and says so.
        got g = typed != signal_key::none ? wait_for(k, -1, 0, typed) : wait_for(k, a.wait_ms, a.most);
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
