// Drawing the line being edited behind its prompt, as a pure function of the
// line and of where the terminal's cursor stands: what to write and how to
// move, handed to a sink. The terminal is moved only by relative steps
// (left, right, up, to the start of the row, down to the next row, erase to
// its end) and never asked where its cursor is: the display works that out
// from the columns the prompt took, the terminal's width, and what it drew.
//
// A line longer than the width wraps where the terminal wraps it, and the
// terminal's pending wrap at the right margin is kept in mind: the cursor
// that has just written the last column of a row stays there until the next
// character, so the display never moves from that state but by going to
// the start of the row.
#pragma once

#include "console/cursor_move.h"
#include "console/line_editor.h"

#include <cstddef>

namespace vectores {

struct display_sink {
    void* to;
    void (*text)(void* to, const char* bytes, std::size_t len);
    void (*move)(void* to, cursor_move how, int n); // n: cells or rows, for left, right, up and down
    void (*prompt)(void* to) = nullptr;             // writes the prompt again, where the cursor is
};

// Cells count from the start of the row where the prompt's line began.
struct line_display {
    int width = 80;
    int prompt = 0;       // cells the prompt's line took before the edited text
    int row = 0, col = 0; // the terminal's cursor
    bool pending = false; // it stands on the last column with the wrap pending
    int drawn_end = 0;    // the cell where the last drawing ended
    int height = 0;       // the terminal's rows, 0 when not known
    int top = -1;         // the line's row on the window's first row, once known
};

// A new line, behind a prompt of `prompt` cells (not reduced to the width),
// with the cursor right behind it. Also after a resize, or after the program
// was stopped and resumed, once the prompt has been written again at the
// start of the cursor's row with everything below it erased, on a terminal
// `width` cells wide, that row first ended from the one above where the
// terminal may have joined the two (display_row_may_be_joined): nothing of
// the line is drawn any more then. No terminal is trusted to have reflowed
// its rows, or to have kept the cursor with its cell: rows above may still
// show an old copy, never the line's place, and never joined to it.
void display_start(line_display& d, int width, int prompt, int height = 0);

// Before the line is written again on a terminal now `width` cells wide
// (after a resize, or a stop): whether the terminal may have made the
// cursor's row the continuation of the one above, which holds an old copy
// of the line. It may where the cursor stands below the line's first row,
// where a terminal that keeps its rows leaves it, or where a terminal that
// reflows them puts it at the new width.
bool display_row_may_be_joined(const line_display& d, int width);

// Draws the whole line afresh and puts the cursor at ed.cursor.
void display_draw(line_display& d, const line_editor& ed, display_sink& sink);

// The line is over: the cursor goes to the start of the row after it, where
// the terminal's own echo of Enter would have put it, the line's last row
// ended there as that echo ends it, not marked as going on in the next one.
void display_finish(line_display& d, const line_editor& ed, display_sink& sink);

// The line as the display draws it, as text alone: each character as it
// is, or '?' where it would not show as itself.
void display_text(const line_display& d, const line_editor& ed,
                  void (*text)(void* to, const char* bytes, std::size_t len), void* to);

// The terminal was resized to width x height, its width having been as
// narrow as `narrowest` and as wide as `widest` on the way (0: not known).
// Whether the line must be written again: the width differs from the one
// drawn at some point (a terminal that does not reflow has cut its rows), or
// the line now fits the window where it did not, or the other way round. A
// height that changes nothing else is only noted.
bool display_resized(line_display& d, const line_editor& ed, int width, int height, int narrowest,
                     int widest);

} // namespace vectores
