// The cursor's moves that the line editor's drawing asks for, and that the
// screen makes with the terminal's own sequences.
#pragma once

namespace vectores {

// down keeps the column and goes no further than the screen's last row:
// only to rows already written. erase_below erases from the cursor to the
// end of the screen.
enum class cursor_move { left, right, up, down, row_start, next_row, erase_right, erase_below };

} // namespace vectores
