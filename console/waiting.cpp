// The wait's decisions, in the order they matter: the terminal gone, an end,
// a stop, a typed signal key, key mode to be set again, and only then what
// the caller waits for.
#include "console/waiting.h"

namespace vectores {

void wait_begin(wait_state& w, signal_key typed, bool keys_only)
{
    w.where = place::unknown; // it may have changed since the last wait
    w.waited = false;
    w.came = false;
    w.out = false;
    w.answered = keys_only; // once key mode is on, that was all
    if (typed == signal_key::suspend) {
        w.stop = true;
        w.typed = true;
    } else if (typed != signal_key::none) {
        w.to_send = typed;
    }
}

void wait_noted(wait_state& w, const terminal_notes& notes)
{
    if (notes.ended != 0 && w.ending == 0)
        w.ending = notes.ended;
    if (notes.stop_asked && !w.stop) {
        w.stop = true;
        w.typed = false;
    }
    if (notes.resumed) {
        // Stopped or not, the terminal may not have the modes the wait set
        // (a stop that ran no handler, a shell that put its own back): they
        // are set again, and the line written again over what the shell wrote.
        w.keys = false;
        w.where = place::unknown;
        w.redraw = w.editor;
    }
    if (notes.resized && w.editor)
        w.settling = true;
}

namespace {

// Key mode to be set: from the foreground only, which the process may have
// to wait for.
wait_step towards_key_mode(wait_state& w)
{
    switch (w.where) {
    case place::unknown:
        return {wait_do::look};
    case place::background:
        return {wait_do::to_front};
    case place::foreground:
        return {wait_do::keys_on};
    case place::gone:
        break;
    }
    w.lost = true;
    return {wait_do::lost};
}

} // namespace

wait_step wait_next(wait_state& w)
{
    if (w.lost)
        return {wait_do::lost};
    if (w.ending != 0)
        return {wait_do::end, w.ending};
    if (w.stop && w.keys && !w.drained) // in key mode, so that nothing of it is echoed
        return {wait_do::drain};
    if (w.stop && w.keys)
        return {wait_do::stop, 0, signal_key::none, w.typed};
    if (w.stop && w.where == place::background)
        w.stop = false; // waiting in the background stops the process anyway
    if (w.to_send != signal_key::none)
        return {wait_do::send, 0, w.to_send};
    if (!w.keys)
        return towards_key_mode(w);
    if (w.redraw) {
        w.redraw = false;
        return {wait_do::resumed};
    }
    if (w.settling)
        return {wait_do::settle};
    if (w.resize_due) {
        w.resize_due = false;
        return {wait_do::resized};
    }
    if (w.answered) {
        w.answered = false;
        return {wait_do::again};
    }
    if (w.came)
        return {wait_do::bytes};
    if (w.out)
        return {wait_do::timed_out};
    if (w.waited)
        return {wait_do::read};
    return {wait_do::wait};
}

namespace {

// Where the process stands, and key mode.
void done_towards_key_mode(wait_state& w, const wait_step& step, const wait_result& result)
{
    if (step.what == wait_do::look) {
        w.where = result.where;
        return;
    }
    if (step.what == wait_do::to_front)
        w.where = place::unknown;
    else // keys_on
        w.keys = result.done;
    w.lost = !result.done;
}

// What a signal asked for: the drain before a stop, the stop, the signal
// of a typed key sent.
void done_for_a_signal(wait_state& w, const wait_step& step, const wait_result& result)
{
    switch (step.what) {
    case wait_do::drain:
        // What the terminal held is in the queue, for the caller; a signal
        // that cut the drain short is taken first, and the drain made again.
        w.came = w.came || result.got > 0;
        w.drained = result.woken != woke::signal;
        break;
    case wait_do::stop:
        // Key mode was left for it. A stop that stopped the process comes
        // back as a resume, which asks for the line to be written again.
        w.drained = false;
        w.stop = false;
        w.answered = w.answered || w.typed; // the keys queued behind a typed stop are the caller's
        w.typed = false;
        w.keys = false;
        w.where = place::unknown;
        break;
    case wait_do::send:
        // Sent with key mode on: an end it brings comes as a note, and the
        // wait ends the run as for any signal. One that did nothing (ignored)
        // leaves the keys queued to the caller.
        w.to_send = signal_key::none;
        w.answered = true;
        break;
    default: // end, on a terminal of the tests, which lets the run go on
        w.ending = 0;
        w.lost = true;
        break;
    }
}

// The waits and the read.
void done_waiting(wait_state& w, const wait_step& step, const wait_result& result)
{
    switch (step.what) {
    case wait_do::settle:
        if (result.woken == woke::timeout) {
            w.settling = false;
            w.resize_due = true;
        }
        break;
    case wait_do::wait:
        w.waited = result.woken == woke::input;
        w.out = result.woken == woke::timeout;
        break;
    default: // read
        w.waited = false;
        w.came = result.got > 0;
        w.lost = result.got == 0 || result.got == -1;
        break;
    }
}

} // namespace

void wait_done(wait_state& w, const wait_step& step, const wait_result& result)
{
    switch (step.what) {
    case wait_do::look:
    case wait_do::to_front:
    case wait_do::keys_on:
        done_towards_key_mode(w, step, result);
        break;
    case wait_do::end:
    case wait_do::drain:
    case wait_do::stop:
    case wait_do::send:
        done_for_a_signal(w, step, result);
        break;
    case wait_do::settle:
    case wait_do::wait:
    case wait_do::read:
        done_waiting(w, step, result);
        break;
    default: // the steps that tell the caller
        break;
    }
}

void wait_keys_left(wait_state& w)
{
    w.keys = false;
}

} // namespace vectores
