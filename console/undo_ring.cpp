// The undo ring: a snapshot of the line kept before each change, and the
// last one brought back.
#include "console/undo_ring.h"

#include <cstring>

namespace vectores {

void undo_clear(undo_ring& ring)
{
    ring.oldest = 0;
    ring.count = 0;
}

void undo_keep(undo_ring& ring, const edited_line& ed)
{
    int at = ring.oldest + ring.count;
    if (ring.count == undo_capacity)
        ring.oldest = (ring.oldest + 1) % undo_capacity; // the oldest makes room
    else
        ++ring.count;
    editor_snapshot& s = ring.snapshots[at % undo_capacity];
    std::memcpy(s.line, ed.line, ed.len);
    s.len = ed.len;
    s.cursor = ed.cursor;
    s.history_at = ed.history_at;
    s.overflowed = ed.overflowed;
}

bool undo_take_back(undo_ring& ring, edited_line& ed)
{
    if (ring.count == 0)
        return false;
    --ring.count;
    const editor_snapshot& s = ring.snapshots[(ring.oldest + ring.count) % undo_capacity];
    std::memcpy(ed.line, s.line, s.len);
    ed.len = s.len;
    ed.cursor = s.cursor;
    ed.history_at = s.history_at;
    ed.overflowed = s.overflowed;
    return true;
}

} // namespace vectores
