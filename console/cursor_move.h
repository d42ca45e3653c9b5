// The cursor's moves that the line editor's drawing asks for, and that the
// screen makes with the terminal's own sequences.
#pragma once

namespace vectores {

enum class cursor_move { left, right, up, row_start, next_row, erase_right };

} // namespace vectores
