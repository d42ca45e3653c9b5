// Line editing at the number prompts: the line editor and its display, fed
// from the keyboard's queue and drawn on the terminal. On only when the
// numbers come from the controlling terminal, the output is that same
// terminal, and the terminal can move its cursor; otherwise the terminal's
// own line mode reads the numbers, and nothing here runs.
#pragma once

#include "console/keyboard.h"
#include "console/line_display.h"
#include "console/line_editor.h"
#include "console/output.h"
#include "console/screen.h"

#include <cstddef>

namespace vectores {

struct editing_state {
    bool on = false;
    line_editor editor;
    line_display display;
};

// What the editor drives: its own state, the keyboard it reads the keys
// from, and the output and the screen it draws the line with.
struct editing_parts {
    editing_state& editing;
    keyboard_state& keyboard;
    output_state& output;
    screen_state& screen;
};

// Turns the editor on, for the whole run: key mode from now to the end. The
// line's characters are UTF-8, or else of the locale's charset.
void editing_open(const editing_parts& parts, bool utf8);

bool editing_on(const editing_state& editing);

// Reads one line, edited at the prompt, into to[0..room) with its line end.
// Its length; 0 at the end of the input (the terminal's end-of-file
// character on an empty line, or the terminal gone).
std::size_t edit_line(const editing_parts& parts, char* to, std::size_t room);

} // namespace vectores
