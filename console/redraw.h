// Writing the screen again: Ctrl-L's whole screen, the current line after a
// stop or a resize, the prompt again for a line taller than the window and
// below a line that says a paste was cut. Beside the output, the one part
// that reads what the output kept of the screen (the current line's record
// and the screen's text), to write it again.
#pragma once

#include "console/output.h"
#include "console/screen.h"

#include <string_view>

namespace vectores {

// Ctrl-L: the screen cleared and written again as it stood, from the text the
// output kept of it, the prompt last; where the terminal cannot clear, the
// prompt alone, on a fresh row. The column the prompt ends at, for the line
// to be drawn behind it afresh. The attributes another program left on are
// turned off first, or the screen would be cleared and written in them.
int redraw_screen(screen_state& s, output_state& o);

// The prompt as the output wrote it, where the cursor is: for a line taller
// than the window that is drawn again from its first row.
void redraw_prompt(output_state& o);

// The current line written again, from the start of the cursor's row, with
// the attributes off and that row and everything below it erased first (or
// that row alone, where the terminal cannot erase below): after a stop or a
// resize, the prompt as the output kept it. With joined_width, the terminal
// (that many cells wide) may have made the cursor's row the continuation of
// the one above: where it can keep the cursor's place and go back to it,
// that row is ended first, its last cell erased and a blank written there,
// so that what is above is no part of the line's. The cells the line takes,
// or 0 when it was too long to keep and is not written.
int redraw_line(screen_state& s, output_state& o, int joined_width = 0);

// The prompt of the current line written again below a line that says
// something of its own: the pause waits there, and a stop has it written
// again after fg.
void redraw_prompt_below(output_state& o, std::string_view said);

} // namespace vectores
