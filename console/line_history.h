// The lines entered earlier in the run, for Up and Down to bring back into
// the line being edited.
#pragma once

#include "console/edited_line.h"

#include <cstddef>

namespace vectores {

constexpr int history_capacity = 16; // lines remembered

// The lines entered, oldest first, and the walk through them with Up and
// Down: a line's history_at says which of them it holds, `remembered` for
// the line being typed, kept in `typed` while an earlier one is there.
struct line_history {
    char lines[history_capacity][line_capacity];
    std::size_t line_len[history_capacity] = {};
    int remembered = 0;
    char typed[line_capacity];
    std::size_t typed_len = 0;
    bool typed_overflowed = false;
};

// A new line to type: the walk stands on it.
void history_start(line_history& history, edited_line& ed);

// Whether there is a line `step` lines on from the one in `ed`; that line
// put in its place.
bool history_can_walk(const line_history& history, const edited_line& ed, int step);
void history_walk(line_history& history, edited_line& ed, int step);

// Remembers the line just ended: an empty or overflowed one is not, nor one
// that is the last remembered again.
void history_remember(line_history& history, const edited_line& ed);

} // namespace vectores
