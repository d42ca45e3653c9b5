// Line editing at the number prompts: the line editor and its display, fed
// from the keyboard's queue and drawn on the terminal. On only when the
// numbers come from the controlling terminal, the output is that same
// terminal, and the terminal can move its cursor; otherwise the terminal's
// own line mode reads the numbers, and nothing here runs.
#pragma once

#include "console/line_display.h"
#include "console/line_editor.h"

#include <cstddef>

namespace vectores {

struct console;

struct editing_state {
    bool on = false;
    line_editor editor;
    line_display display;
};

// Whether the editor can be on for this console, which then has its
// keyboard, its screen and its input set up.
bool editing_possible(console& con);

// Turns the editor on, for the whole run: key mode from now to the end.
void editing_open(console& con);

bool editing_on(const console& con);

// Reads one line, edited at the prompt, into to[0..room) with its line end.
// Its length; 0 at the end of the input (the terminal's end-of-file
// character on an empty line, or the terminal gone).
std::size_t edit_line(console& con, char* to, std::size_t room);

// After a stop, at a pause: its prompt, drawn again on the row the shell
// left the cursor on.
void editing_redraw_prompt(console& con);

} // namespace vectores
