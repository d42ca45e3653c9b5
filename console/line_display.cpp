// Drawing the edited line. Every change redraws the line from its first cell
// and erases what was left of the last drawing; the line is short, and a
// full redraw is never wrong about what the screen shows.
#include "console/line_display.h"

#include <limits>

namespace vectores {

namespace {

// The cursor after the terminal has written cells up to x (x cells from the
// start of the first row): on the next row's start, unless x ends a row, where
// it waits on the last column with the wrap pending.
void written_up_to(line_display& d, int x)
{
    d.pending = x > 0 && x % d.width == 0;
    d.row = d.pending ? x / d.width - 1 : x / d.width;
    d.col = d.pending ? d.width - 1 : x % d.width;
}

// Moves the cursor to a cell, by relative steps only. A pending wrap is left
// for a cell on its own row by going to the row's start, the one move whose
// result every terminal agrees on; for a later row, by writing the next cell
// (a blank, which what is drawn there replaces) and stepping back onto it:
// the terminal then wraps the row itself, as it would for the next
// character, and keeps the row joined to the next one. A CR LF there would
// end the row for good, and a terminal that reflows on a resize would keep
// that line end.
void go_to(line_display& d, display_sink& sink, int row, int col)
{
    if (d.pending && row > d.row) {
        sink.text(sink.to, " ", 1);
        sink.move(sink.to, cursor_move::left, 1);
        d.row += 1;
        d.col = 0;
    } else if (d.pending) {
        sink.move(sink.to, cursor_move::row_start, 0);
        d.col = 0;
    }
    d.pending = false;
    if (d.row < row) { // rows already drawn: down, never a line end among the line's rows
        sink.move(sink.to, cursor_move::down, row - d.row);
        d.row = row;
    }
    if (d.row > row) {
        sink.move(sink.to, cursor_move::up, d.row - row);
        d.row = row;
    }
    if (d.col > col)
        sink.move(sink.to, cursor_move::left, d.col - col);
    else if (d.col < col)
        sink.move(sink.to, cursor_move::right, col - d.col);
    d.col = col;
}

void go_to_cell(line_display& d, display_sink& sink, int x)
{
    go_to(d, sink, x / d.width, x % d.width);
}

// Where a character of `width` cells starts when the line has reached x: a
// wide one that would straddle the right margin goes to the next row, and
// the cell it leaves is written blank.
int start_of(const line_display& d, int x, int width)
{
    return width == 2 && d.width > 1 && x % d.width == d.width - 1 ? x + 1 : x;
}

// The character at byte `at` of the line as the display takes it: one that
// would not show as itself is drawn as '?', one cell wide. That is a control
// byte of pasted text, a format character (U+202E would turn the rest of the
// row around, U+200D join what is on either side of it), a character whose
// width the locale does not know (the terminal might give it two cells, or
// none), and a combining mark with nothing before it to combine with, which
// would stick to the prompt and never be erased.
character as_drawn(const line_editor& ed, std::size_t at, bool& substituted)
{
    character c = editor_character(ed, at);
    substituted = !printable(c.code) || format_character(static_cast<char32_t>(c.code)) || c.width_unknown ||
                  (c.width == 0 && at == 0);
    if (substituted)
        c.width = 1;
    return c;
}

// The cell where the character at byte `at` starts, and (at == len) where the line ends.
int cell_of(const line_display& d, const line_editor& ed, std::size_t at)
{
    int x = d.prompt;
    for (std::size_t i = 0; i < ed.len;) {
        bool substituted = false;
        character c = as_drawn(ed, i, substituted);
        if (i >= at)
            return start_of(d, x, c.width);
        x = start_of(d, x, c.width) + c.width;
        i += c.len;
    }
    return x;
}

} // namespace

// A terminal that keeps its rows leaves the cursor on its row; one that
// reflows them keeps it after the same cell, which is on a later row than
// the first when the rows are now narrower than that.
bool display_row_may_be_joined(const line_display& d, int width)
{
    int cells_before = d.col + (d.pending ? 1 : 0); // on the line's first row
    return d.row > 0 || cells_before > (width > 0 ? width : 80);
}

void display_start(line_display& d, int width, int prompt, int height)
{
    d.width = width > 0 ? width : 80;
    d.height = height > 0 ? height : 0;
    d.top = -1;
    d.prompt = prompt;
    written_up_to(d, prompt);
    d.drawn_end = prompt;
}

namespace {

// Writes the characters whose cells lie in [from, limit), the cursor standing
// on `from`: each as it is, or '?' where it would not show as itself, and a
// blank where a wide one leaves the last cell of a row. A character of no
// width right at `from` goes with the one before it, which is not written.
// The cell after the last one written; from when none was.
int write_cells(const line_editor& ed, const line_display& d, display_sink& sink, int from, int limit)
{
    int x = d.prompt;
    bool writing = from <= x; // from the prompt on: every character, as it comes
    std::size_t run = 0;      // bytes written as they are, in one piece, from here
    for (std::size_t i = 0; i < ed.len;) {
        bool substituted = false;
        character c = as_drawn(ed, i, substituted);
        int at = start_of(d, x, c.width);
        if (!writing) {
            if (at < from || (at == from && c.width == 0)) { // before `from`
                x = at + c.width;
                i += c.len;
                continue;
            }
            writing = true;
            run = i;
            x = at;
        }
        if (at + c.width > limit) { // past the window's last row
            sink.text(sink.to, ed.line + run, i - run);
            return x;
        }
        if (at != x) {
            sink.text(sink.to, ed.line + run, i - run);
            sink.text(sink.to, " ", 1);
            run = i;
        }
        if (substituted) { // never sent to the terminal as it is
            sink.text(sink.to, ed.line + run, i - run);
            sink.text(sink.to, "?", 1);
            run = i + c.len;
        }
        x = at + c.width;
        i += c.len;
    }
    if (!writing)
        return from;
    sink.text(sink.to, ed.line + run, ed.len - run);
    return x;
}

// The rows the line takes, the row where the cursor stands after a full last
// row included.
int rows_of(const line_display& d, const line_editor& ed)
{
    return cell_of(d, ed, ed.len) / d.width + 1;
}

// The line taller than the window: the window shows `height` of its rows,
// from its row `top` on, the one that holds `focus` among them (the cursor,
// or the line's end). Drawn from the window's first row, the prompt with it
// when the view starts at the line's first row.
void draw_window(line_display& d, const line_editor& ed, display_sink& sink, int focus)
{
    int rows = rows_of(d, ed);
    int row = focus / d.width;
    int top = d.top;
    if (row < top)
        top = row;
    if (row >= top + d.height)
        top = row - d.height + 1;
    if (top > rows - d.height)
        top = rows > d.height ? rows - d.height : 0;
    if (top * d.width < d.prompt && row < d.height)
        top = 0; // the view begins inside the prompt: all of it, when the window can show it
    // To the window's first row, where the old view's top row stands.
    if (d.pending || d.col > 0)
        sink.move(sink.to, cursor_move::row_start, 0);
    if (d.row > d.top)
        sink.move(sink.to, cursor_move::up, d.row - d.top);
    d.top = top;
    d.row = top;
    d.col = 0;
    d.pending = false;
    sink.move(sink.to, cursor_move::erase_below, 0);
    int from = top * d.width;
    if (top > 0 && from < d.prompt) { // the prompt's last rows, which the window cannot show whole
        from = d.prompt;
        go_to_cell(d, sink, from);
    } else if (top == 0) {
        from = d.prompt;
        if (sink.prompt != nullptr) {
            sink.prompt(sink.to);
            written_up_to(d, d.prompt);
        } else { // no prompt to write: the line goes behind its place
            go_to_cell(d, sink, d.prompt);
        }
    }
    int x = write_cells(ed, d, sink, from, (top + d.height) * d.width);
    if (x > from)
        written_up_to(d, x);
    d.drawn_end = x;
}

// Nothing drawn since the start: the cursor still waits behind a prompt that
// ends at the margin, and the line is empty.
bool untouched(const line_display& d, const line_editor& ed)
{
    return ed.len == 0 && d.drawn_end == d.prompt && d.pending && d.top < 0;
}

// The cell where the last character of a line that is not empty starts,
// the one whose cells end the line.
int last_character_cell(const line_display& d, const line_editor& ed)
{
    int x = d.prompt, last = d.prompt;
    for (std::size_t i = 0; i < ed.len;) {
        bool substituted = false;
        character c = as_drawn(ed, i, substituted);
        int at = start_of(d, x, c.width);
        if (c.width > 0)
            last = at;
        x = at + c.width;
        i += c.len;
    }
    return last;
}

// The line ends at the margin, on row `last`, and the drawing has had that
// row wrap (the cursor went on to the next row): the terminal marks the row
// as going on in the next one, and most keep the mark whatever line end comes
// after, for a reflow or a copy to join the next line to this one. Erasing
// the row's last character and writing it again takes the mark away: the
// line's own, or for an empty line the prompt, written again from its start.
// The cursor then waits on the last column, where a line end ends the row.
// Where neither can be written again (a row out of the window, no prompt to
// write, a wide character on a screen one column wide), the row stays marked.
// Out of line, so that the drawing of every key keeps its character loop
// inlined: a line ends at the margin now and then.
[[gnu::noinline]] void end_the_row_there(line_display& d, const line_editor& ed, display_sink& sink, int last,
                                         int end)
{
    if (ed.len == 0) {
        if (sink.prompt == nullptr || d.top > 0)
            return;
        go_to(d, sink, last, 0);
        sink.move(sink.to, cursor_move::erase_right, 0);
        go_to(d, sink, 0, 0);
        sink.prompt(sink.to);
    } else {
        int from = last_character_cell(d, ed);
        if (from / d.width != last || last < d.top)
            return;
        go_to_cell(d, sink, from);
        sink.move(sink.to, cursor_move::erase_right, 0);
        write_cells(ed, d, sink, from, std::numeric_limits<int>::max());
    }
    written_up_to(d, end);
}

} // namespace

void display_draw(line_display& d, const line_editor& ed, display_sink& sink)
{
    if (untouched(d, ed))
        return; // nothing to draw, and no move: the first character will wrap by itself
    int cursor = cell_of(d, ed, ed.cursor);
    if (d.top >= 0) {
        draw_window(d, ed, sink, cursor);
        go_to_cell(d, sink, cursor);
        return;
    }
    go_to_cell(d, sink, d.prompt);
    sink.move(sink.to, cursor_move::erase_right, 0);
    int x = write_cells(ed, d, sink, d.prompt, std::numeric_limits<int>::max());
    if (x > d.prompt) // else nothing was written: the cursor is where going to the prompt's end left it
        written_up_to(d, x);

    if (d.height > 0 && x / d.width + 1 > d.height) { // x, the line's end: its rows
        // Taller than the window: the terminal scrolled, and the row written
        // last is its last row. From now on the window shows a part of it.
        d.top = d.row - d.height + 1;
        draw_window(d, ed, sink, cursor);
        go_to_cell(d, sink, cursor);
        return;
    }

    // Out of a pending wrap at the end, so that the cursor can be put on the
    // row after it; then what the last drawing left beyond the end.
    if (d.pending)
        go_to_cell(d, sink, x);
    sink.move(sink.to, cursor_move::erase_right, 0);
    int stale = d.drawn_end / d.width;
    for (int r = d.row + 1; r <= stale; ++r) {
        go_to(d, sink, r, 0);
        sink.move(sink.to, cursor_move::erase_right, 0);
    }
    d.drawn_end = x;
    go_to_cell(d, sink, cursor);
}

void display_finish(line_display& d, const line_editor& ed, display_sink& sink)
{
    int end = cell_of(d, ed, ed.len);
    if (d.top >= 0) // the window shows the line's end, where the line is left
        draw_window(d, ed, sink, end);
    bool at_margin = end > 0 && end % d.width == 0;
    int last = at_margin ? end / d.width - 1 : end / d.width; // the row of the line's last cell
    if (at_margin && !untouched(d, ed))
        end_the_row_there(d, ed, sink, last, end);
    if (d.row < last) { // down over the line's own rows: no line end written inside the line
        if (d.pending)
            sink.move(sink.to, cursor_move::row_start, 0);
        sink.move(sink.to, cursor_move::down, last - d.row);
        d.row = last;
        d.col = d.pending ? 0 : d.col;
        d.pending = false;
    }
    if (at_margin && d.row == last + 1) {
        // The row left marked: back onto it all the same, for a line end
        // that takes the mark away (kitty's) to end it there.
        sink.move(sink.to, cursor_move::up, 1);
        d.row = last;
        d.pending = false;
    }
    if (!at_margin)
        go_to_cell(d, sink, end);
    sink.move(sink.to, cursor_move::next_row, 0);
    d.row += 1;
    d.col = 0;
}

void display_text(const line_display& d, const line_editor& ed,
                  void (*text)(void* to, const char* bytes, std::size_t len), void* to)
{
    display_sink only_text = {to, text, [](void*, cursor_move, int) {}};
    write_cells(ed, d, only_text, d.prompt, std::numeric_limits<int>::max());
}

bool display_resized(line_display& d, const line_editor& ed, int width, int height, int narrowest, int widest)
{
    auto other = [&d](int w) { return w > 0 && w != d.width; };
    if (other(width) || other(narrowest) || other(widest))
        return true;
    if (d.top >= 0 && height != d.height)
        return true; // the window shows a part of the line, which its rows no longer hold
    int rows = cell_of(d, ed, ed.len) / d.width + 1;
    auto fits = [rows](int h) { return h <= 0 || rows <= h; };
    bool changes = fits(d.height) != fits(height);
    d.height = height;
    return changes;
}

} // namespace vectores
