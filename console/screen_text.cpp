#include "console/screen_text.h"

#include <cstring>

namespace vectores {

void screen_text_open(screen_text& t, char* ring, std::size_t size)
{
    t.ring = ring;
    t.size = size;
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

namespace {

// A position past the ring's end brought back into it: positions and
// lengths never pass twice its size. No division: each character the
// editor draws comes here.
std::size_t in_ring(const screen_text& t, std::size_t at)
{
    return at < t.size ? at : at - t.size;
}

} // namespace

void screen_text_add_around(screen_text& t, const char* bytes, std::size_t len)
{
    if (len > t.size) { // only its end fits
        bytes += len - t.size;
        len = t.size;
        t.start = 0;
        t.len = 0;
        t.cut = true;
    }
    std::size_t over = t.len + len > t.size ? t.len + len - t.size : 0;
    if (over > 0) {
        t.start = in_ring(t, t.start + over);
        t.len -= over;
        t.cut = true;
    }
    std::size_t at = in_ring(t, t.start + t.len);
    if (len <= t.size - at) {
        std::memcpy(t.ring + at, bytes, len);
    } else {
        std::size_t first = t.size - at;
        std::memcpy(t.ring + at, bytes, first);
        std::memcpy(t.ring, bytes + first, len - first);
    }
    t.len += len;
}

text_pieces screen_text_pieces(const screen_text& t)
{
    std::size_t from = 0;
    if (t.cut) { // from the first whole row
        while (from < t.len && t.ring[in_ring(t, t.start + from)] != '\n')
            ++from;
        if (from < t.len)
            ++from;
    }
    std::size_t at = in_ring(t, t.start + from), len = t.len - from;
    std::size_t first = at + len <= t.size ? len : t.size - at;
    return {t.ring + at, first, t.ring, len - first};
}

} // namespace vectores
