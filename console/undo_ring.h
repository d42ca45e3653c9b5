// What undo takes back: the line as it was before each of its last changes
// at a prompt, kept in a ring of fixed size.
#pragma once

#include "console/edited_line.h"

#include <cstddef>

namespace vectores {

constexpr int undo_capacity = 16; // changes Ctrl-_ takes back

// The line as it was before a change: what undo brings back.
struct editor_snapshot {
    char line[line_capacity];
    std::size_t len = 0, cursor = 0;
    int history_at = 0; // which line of the history it was, or the one being typed
    bool overflowed = false;
};

// The line before each of its last changes at this prompt, oldest first,
// from snapshots[oldest] on, in a ring: when it is full, the oldest make
// room.
struct undo_ring {
    editor_snapshot snapshots[undo_capacity];
    int oldest = 0, count = 0;
};

// Nothing to take back: a new line.
void undo_clear(undo_ring& ring);

// Keeps the line as it is, before a change.
void undo_keep(undo_ring& ring, const edited_line& ed);

// The line as it was before its last change kept, brought back; false when
// none is kept.
bool undo_take_back(undo_ring& ring, edited_line& ed);

} // namespace vectores
