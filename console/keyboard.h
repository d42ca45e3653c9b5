// The keyboard: keystrokes read from the controlling terminal, even when the
// numbers come from elsewhere, into one queue that the pauses and the line
// editor share, in the order they were typed.
#pragma once

#include "console/keystroke.h"

#include <cstddef>

namespace vectores {

struct console;

struct keyboard_state {
    int fd = -1;            // the controlling terminal, or -1: no pause waits
    bool opened = false;    // fd is our own /dev/tty, to close
    bool whole_run = false; // key mode lasts the whole run (the line editor is on)
    // Bytes read from the terminal and not yet taken. With the terminal's
    // bracketed paste, pasted text is one item in it, marked by the
    // sequences the terminal puts around it; in_paste says that the front of
    // the queue is pasted text whose opening mark has been taken.
    std::size_t queued = 0;
    bool in_paste = false;
    unsigned char queue[4096];
};

// Finds the controlling terminal: standard input when it is that terminal,
// else /dev/tty. With no controlling terminal, the pauses will not wait.
void keyboard_open(console& con);
void keyboard_close(console& con);

// From now on key mode lasts the whole run, with bracketed paste on: the
// line editor reads every key. Returns false when the terminal cannot be
// put in key mode.
bool keyboard_for_editing(console& con);

// True when a pause waits for a key.
bool keyboard_waits(const console& con);

// Waits for one keystroke, not shown, when there is a terminal to wait on.
// Pasted text is not a keystroke: it stays for the numbers.
void getch(console& con);

// The next key for the line editor, pasted or typed.
struct input_key {
    key_kind kind;
    bool pasted;
    std::size_t len;
    unsigned char bytes[8];
};
enum class key_event { key, resized, resumed, gone };
key_event next_key(console& con, input_key& key);

// Whether a whole key is already queued, so that drawing can wait for it.
bool keyboard_has_more(const console& con);

} // namespace vectores
