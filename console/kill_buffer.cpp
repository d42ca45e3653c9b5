// The kill buffer: a kill joined to the one before, or in place of it.
#include "console/kill_buffer.h"

#include <cstring>

namespace vectores {

void kill_buffer_take(kill_buffer& killed, const edited_line& ed, std::size_t from, std::size_t to,
                      bool backward, bool joined)
{
    std::size_t n = to - from;
    // Kills joined were all in the line at once, with nothing put in
    // between: together they fit. Still, no join ever writes past the end.
    if (!joined || killed.len + n > line_capacity) {
        killed.len = 0;
        killed.overflowed = false;
    }
    if (backward) {
        std::memmove(killed.text + n, killed.text, killed.len);
        std::memcpy(killed.text, ed.line + from, n);
    } else {
        std::memcpy(killed.text + killed.len, ed.line + from, n);
    }
    killed.len += n;
    killed.overflowed = killed.overflowed || ed.overflowed;
}

} // namespace vectores
