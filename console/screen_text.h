// What the current screen has shown since it was cleared, as the text that
// made it: the screens' own text, and each line entered as the editor drew
// it. For Ctrl-L, which writes the screen again when something else wrote
// over it. A ring over a store its owner gives: when it is full, the oldest
// rows go. Kept only while the line editor is on.
#pragma once

#include <cstddef>
#include <cstring>

namespace vectores {

struct screen_text {
    char* ring = nullptr; // size bytes, given by its owner
    std::size_t size = 0;
    bool on = false;
    std::size_t start = 0, len = 0; // the text, in the ring, from `start` on
    bool cut = false;               // the oldest text went: the first row is not whole
};

// Keeps the text from now on, in the owner's ring of `size` bytes.
void screen_text_open(screen_text& t, char* ring, std::size_t size);

bool screen_text_on(const screen_text& t);

// The screen was cleared: nothing on it any more.
void screen_text_clear(screen_text& t);

// More text shown. Where it fits behind the text without going round the
// ring, the common case, it is copied there, here, where it is inlined:
// every piece of every line the editor draws comes here.
void screen_text_add_around(screen_text& t, const char* bytes, std::size_t len);
inline void screen_text_add(screen_text& t, const char* bytes, std::size_t len)
{
    std::size_t at = t.start + t.len;
    if (at + len > t.size) {
        screen_text_add_around(t, bytes, len);
        return;
    }
    std::memcpy(t.ring + at, bytes, len);
    t.len += len;
}

// The text, in order, in at most two pieces, from the start of the oldest
// row kept whole.
struct text_pieces {
    const char* first;
    std::size_t first_len;
    const char* second;
    std::size_t second_len;
};
text_pieces screen_text_pieces(const screen_text& t);

} // namespace vectores
