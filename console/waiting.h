// The wait for keys as one state machine: where the program stands towards
// its terminal, what the signal handlers noted, and what the wait does about
// each, decided in one place. Pure: the keyboard does what it decides, on a
// terminal port, and tells it what came of that.
//
// Key mode is on exactly while the editor is on (the whole run) or a pause
// waits, and the program is in the foreground and not stopped; whenever it
// is stopped, in the background or ended, the user's settings stand. After
// any resume (Ctrl-Z, SIGSTOP, kill -CONT) key mode is set again, and with
// the editor on the line is written again. A signal that ends the run ends
// it, whatever else is going on; a stop asked for stops it.
#pragma once

#include "console/terminal_port.h"

namespace vectores {

// What the wait does next.
enum class wait_do : unsigned char {
    end,      // the run ends by `sig`
    drain,    // before a stop: what the terminal holds read into the queue
    stop,     // the stop: key mode left, and the process stopped
    send,     // a typed interrupt or quit: the unread thrown away, `sig` sent
    look,     // looks where the process stands
    to_front, // waits in the background to be brought to the foreground
    keys_on,  // sets key mode
    settle,   // waits, for no input, for a burst of resizes to end
    wait,     // waits for input
    read,     // reads what came
    // What the caller is told, the wait over.
    bytes,     // bytes came
    timed_out, // the wait ran out
    resumed,   // the process went on after a stop: the line is to be written again
    resized,   // the window has a new size
    again,     // nothing came, but the keys queued may mean something else now
    lost       // the terminal can never be had again: every wait ends at once
};

struct wait_step {
    wait_do what;
    int sig = 0;                       // for end: the port's number
    signal_key key = signal_key::none; // for send
    bool group = false;                // for stop: the user typed it, and the whole foreground group stops
};

struct wait_state {
    bool editor = false; // key mode lasts the whole run, the signal keys as keys
    bool keys = false;   // key mode is on, as far as the wait has set it
    place where = place::unknown;
    bool lost = false;

    // What is to be done, by what came.
    int ending = 0;                        // an ending signal to end by
    bool stop = false;                     // a stop to make...
    bool typed = false;                    // ...that the user typed...
    bool drained = false;                  // ...with what the terminal held read in for it
    signal_key to_send = signal_key::none; // a typed interrupt or quit
    bool settling = false;                 // resizes came, and may still be coming

    // What is to be told.
    bool redraw = false;     // the line is to be written again, once key mode is back
    bool resize_due = false; // the window has a new size
    bool answered = false;   // nothing came, but the keys queued are for the caller again
    bool waited = false;     // the wait said input: it is read next
    bool came = false;       // bytes came
    bool out = false;        // the wait ran out
};

// A new wait for bytes, from the state the last one left; with a typed
// signal key to act on first. With keys_only, the wait is over once key mode
// is on.
void wait_begin(wait_state& w, signal_key typed = signal_key::none, bool keys_only = false);

// What the handlers noted, taken in.
void wait_noted(wait_state& w, const terminal_notes& notes);

// What to do next.
wait_step wait_next(wait_state& w);

// What came of the step just done: the place that look found; whether
// keys_on and to_front could be done; how wait, settle and drain woke (a
// drain that ran out read all there was); how many bytes read gave (0 or
// -1: the end; -2: none, cut short by a signal), and drain.
struct wait_result {
    place where = place::unknown;
    bool done = true;
    woke woken = woke::signal;
    long got = 0;
};
void wait_done(wait_state& w, const wait_step& step, const wait_result& result);

// Key mode left by the caller (a pause without the editor, at its end).
void wait_keys_left(wait_state& w);

} // namespace vectores
