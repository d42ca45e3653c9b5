// The history: the walk through it, which keeps the line being typed while
// another one is in its place, and a line ended remembered once.
#include "console/line_history.h"

#include <cstring>

namespace vectores {

void history_start(line_history& history, edited_line& ed)
{
    ed.history_at = history.remembered;
    history.typed_len = 0;
    history.typed_overflowed = false;
}

bool history_can_walk(const line_history& history, const edited_line& ed, int step)
{
    int to = ed.history_at + step;
    return to >= 0 && to <= history.remembered;
}

void history_walk(line_history& history, edited_line& ed, int step)
{
    int to = ed.history_at + step;
    if (ed.history_at == history.remembered) {
        std::memcpy(history.typed, ed.line, ed.len);
        history.typed_len = ed.len;
        history.typed_overflowed = ed.overflowed;
    }
    ed.history_at = to;
    if (to == history.remembered) {
        line_load(ed, history.typed, history.typed_len);
        ed.overflowed = history.typed_overflowed;
    } else {
        line_load(ed, history.lines[to], history.line_len[to]);
        ed.overflowed = false; // a line remembered fitted
    }
}

void history_remember(line_history& history, const edited_line& ed)
{
    if (ed.len == 0 || ed.overflowed)
        return;
    if (history.remembered > 0) {
        int last = history.remembered - 1;
        if (history.line_len[last] == ed.len && std::memcmp(history.lines[last], ed.line, ed.len) == 0)
            return; // the same line again is remembered once
    }
    if (history.remembered == history_capacity) { // the oldest makes room
        std::memmove(history.lines[0], history.lines[1], sizeof history.lines - sizeof history.lines[0]);
        std::memmove(history.line_len, history.line_len + 1,
                     sizeof history.line_len - sizeof history.line_len[0]);
        --history.remembered;
    }
    std::memcpy(history.lines[history.remembered], ed.line, ed.len);
    history.line_len[history.remembered] = ed.len;
    ++history.remembered;
}

} // namespace vectores
