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

void screen_text_add(screen_text& t, const char* bytes, std::size_t len)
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
        t.start = (t.start + over) % t.size;
        t.len -= over;
        t.cut = true;
    }
    std::size_t at = (t.start + t.len) % t.size;
    std::size_t first = len < t.size - at ? len : t.size - at;
    std::memcpy(t.ring + at, bytes, first);
    std::memcpy(t.ring, bytes + first, len - first);
    t.len += len;
}

text_pieces screen_text_pieces(const screen_text& t)
{
    std::size_t from = 0;
    if (t.cut) { // from the first whole row
        while (from < t.len && t.ring[(t.start + from) % t.size] != '\n')
            ++from;
        if (from < t.len)
            ++from;
    }
    std::size_t at = (t.start + from) % t.size, len = t.len - from;
    std::size_t first = at + len <= t.size ? len : t.size - at;
    return {t.ring + at, first, t.ring, len - first};
}

} // namespace vectores
