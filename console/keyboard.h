// The pauses: one keystroke, whole and not shown, read from the controlling
// terminal, even when the numbers come from elsewhere.
#pragma once

#include <cstddef>

namespace vectores {

struct console;

struct keyboard_state {
    int fd = -1;         // the controlling terminal, or -1: no pause waits
    bool opened = false; // fd is our own /dev/tty, to close
    // Bytes read from the terminal and not yet taken as a keystroke.
    std::size_t queued = 0;
    unsigned char queue[64];
};

// Finds the controlling terminal: standard input when it is that terminal,
// else /dev/tty. With no controlling terminal, the pauses will not wait.
void keyboard_open(console& con);
void keyboard_close(console& con);

// True when a pause waits for a key.
bool keyboard_waits(const console& con);

// Waits for one keystroke, not shown, when there is a terminal to wait on.
void getch(console& con);

} // namespace vectores
