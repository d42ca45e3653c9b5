// The charset of the user's locale, and the program's texts converted into
// it: a converter that hands back the converted bytes, for the output to
// write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vectores {

struct charset_state {
    bool utf8 = true;          // the texts go out as they are
    void* converter = nullptr; // iconv descriptor, from UTF-8; null for UTF-8
    // Each text is converted once, and kept with a copy of its UTF-8, by
    // which it is found again: the same few texts are written over and over.
    struct kept_text {
        std::uint16_t source, source_len, converted, converted_len; // offsets into store
    };
    kept_text kept[32];
    std::size_t kept_count = 0;
    std::size_t store_len = 0;
    char store[8192];
    char piece[512]; // a text too long to keep, converted a piece at a time
};

// Takes the charset of the locale that main has set (LC_CTYPE). UTF-8
// locales, and the plain C/POSIX locale (today's terminals are UTF-8), get
// the texts as they are.
void charset_open(charset_state& cs);
void charset_close(charset_state& cs);

// Whether the characters are UTF-8 (or taken for it).
bool charset_is_utf8(const charset_state& cs);

// Whether texts need converting at all: false for UTF-8. Asked for every
// text written, so defined here, where it is inlined.
inline bool charset_converts(const charset_state& cs)
{
    return cs.converter != nullptr;
}

// The next piece of the UTF-8 text in the locale's charset: its bytes in
// `piece` (the text's own, a kept conversion, or a piece converted just now,
// good until the next call) and their count; text and len move past what
// the piece stands for. 0 when nothing more can be converted. A character
// the charset lacks becomes '?'.
std::size_t charset_convert(charset_state& cs, const char*& text, std::size_t& len, const char*& piece);

} // namespace vectores
