// What the screen can be told to do, from the terminal's terminfo entry.
#pragma once

#include <cstddef>

namespace vectores {

struct console;

struct screen_state {
    std::size_t clear_len = 0; // 0: the terminal cannot clear, or it is no terminal
    char clear[64];
};

// Looks up the clearing sequence. TERM unset, empty or "dumb", or an entry
// that has no clear_screen: none at all. No entry for TERM, or no terminfo
// library: the ANSI sequence that every current terminal knows.
void screen_open(console& con);

// Clears the screen and puts the cursor in the top-left corner. On a
// terminal that cannot clear, the next screen starts on a line of its own.
// On no terminal at all, nothing.
void clrscr(console& con);

} // namespace vectores
