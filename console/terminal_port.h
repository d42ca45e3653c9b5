// The terminal as the wait for keys sees it: the operating system's part of
// that wait, behind a few calls. The keyboard decides what to do (waiting.h);
// a port does it, on the real terminal (terminal.h) or, in the tests, on a
// terminal of their own that they drive as they please.
#pragma once

#include <cstddef>

namespace vectores {

// Where the process stands towards its terminal.
enum class place : unsigned char {
    unknown,    // not looked at since it may have changed
    foreground, // it may set the terminal's modes and read keys
    background, // it must wait to be brought to the foreground
    gone        // the terminal can never be had again: it hung up, or it is no longer ours
};

// What the signal handlers noted since the wait last looked, each once.
struct terminal_notes {
    bool resumed = false;    // SIGCONT: the process goes on, maybe after a stop
    bool resized = false;    // SIGWINCH: the window has a new size
    bool stop_asked = false; // SIGTSTP from outside, while the signal keys are keys
    int ended = 0;           // a signal that ends the run (the port's number), while the wait waited
};

// The terminal's signal keys as the user has them (stty): the characters of
// intr, quit and susp (0: switched off), and whether the terminal acts on
// them at all (isig).
struct signal_keys {
    bool on = false;
    unsigned char intr = 0, quit = 0, susp = 0;
};

enum class woke : unsigned char { input, timeout, signal };

// A typed signal key, as the line editor reads it.
enum class signal_key : unsigned char { none, interrupt, quit, suspend };

struct terminal_port {
    void* self; // the port's own state, handed to each call

    // Where the process stands now.
    place (*where)(void* self);
    // Waits, in the background, to be brought to the foreground, with the
    // user's settings on the terminal meanwhile. False when that can never
    // happen (a group no shell brings back); true once it may have.
    bool (*to_front)(void* self);
    // Key mode, from the user's settings as they stand now (the user may have
    // changed them while the program was stopped); the signal keys as keys
    // and pasted text bracketed, where the keyboard was opened for that.
    // False when the terminal cannot be put in key mode.
    bool (*keys_on)(void* self);
    // The user's settings back, and bracketed paste ended.
    void (*keys_off)(void* self);
    // The signal keys, from the user's settings that key mode found.
    signal_keys (*keys)(void* self);

    // Waits until the terminal has input (for_input), or only for a signal
    // the handlers note, or until timeout_ms have passed (-1: no limit).
    woke (*wait)(void* self, bool for_input, int timeout_ms);
    // Reads what the terminal has, up to room bytes: how many; 0 at its end;
    // -1 when it failed for good. Never blocks after a wait said input.
    long (*read)(void* self, unsigned char* to, std::size_t room);
    terminal_notes (*take_notes)(void* self);
    // Throws away what is unread on the terminal.
    void (*discard)(void* self);
    // Whether a paste is still coming from the terminal, by the bytes read
    // so far: -1 when none is; else how many bytes of its end mark have come.
    // Kept for an end that comes while the wait does not have the terminal.
    void (*paste_coming)(void* self, int end_mark_part);

    // Stops the process (key mode left first), with the whole foreground
    // group when the user typed the stop, and returns once it is continued,
    // or at once when nothing stopped it (a stop the process cannot take). A
    // stop that came to pass shows as `resumed` in the notes after it.
    void (*stop)(void* self, bool group);
    // Sends the signal of a typed interrupt or quit to the terminal's
    // foreground group, as the terminal does; what it did to this process is
    // in the notes after it.
    void (*send)(void* self, signal_key key);
    // The run ends by the signal: the user's settings back, what is still
    // coming of a paste read and dropped, what is unread thrown away, and
    // the signal's own end. Returns only on a terminal of the tests.
    void (*end)(void* self, int sig);

    // A clock that only goes forward, in milliseconds: for the waits that
    // are bounded in all, such as reading what is still coming of a paste.
    long (*now_ms)(void* self);
};

} // namespace vectores
