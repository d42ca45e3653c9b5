#include "console/screen_text.h"

#include <cstring>

namespace vectores {

namespace {

// The ring. Static rather than in the output, which lives on main's stack:
// a frame that large would be probed page by page on every run, and a run
// without the editor never touches it.
char ring[16 * 1024];
constexpr std::size_t ring_size = sizeof ring;

} // namespace

void screen_text_open(screen_text& t)
{
    t.on = true;
    screen_text_clear(t);
}

bool screen_text_on(const screen_text& t)
{
    return t.on;
}

void screen_text_clear(screen_text& t)
{
    t.start = 0;
    t.len = 0;
    t.cut = false;
}

void screen_text_add(screen_text& t, const char* bytes, std::size_t len)
{
    if (len > ring_size) { // only its end fits
        bytes += len - ring_size;
        len = ring_size;
        t.start = 0;
        t.len = 0;
        t.cut = true;
    }
    std::size_t over = t.len + len > ring_size ? t.len + len - ring_size : 0;
    if (over > 0) {
        t.start = (t.start + over) % ring_size;
        t.len -= over;
        t.cut = true;
    }
    std::size_t at = (t.start + t.len) % ring_size;
    std::size_t first = len < ring_size - at ? len : ring_size - at;
    std::memcpy(ring + at, bytes, first);
    std::memcpy(ring, bytes + first, len - first);
    t.len += len;
}

text_pieces screen_text_pieces(const screen_text& t)
{
    std::size_t from = 0;
    if (t.cut) { // from the first whole row
        while (from < t.len && ring[(t.start + from) % ring_size] != '\n')
            ++from;
        if (from < t.len)
            ++from;
    }
    std::size_t at = (t.start + from) % ring_size, len = t.len - from;
    std::size_t first = at + len <= ring_size ? len : ring_size - at;
    return {ring + at, first, ring, len - first};
}

} // namespace vectores
