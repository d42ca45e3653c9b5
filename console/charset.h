// The charset of the user's locale, and the texts converted into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vectores {

struct console;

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
};

// Takes the charset of the locale that main has set (LC_CTYPE). UTF-8
// locales, and the plain C/POSIX locale (today's terminals are UTF-8), get
// the texts as they are.
void charset_open(console& con);
void charset_close(console& con);

// Writes the UTF-8 text into the output in the locale's charset; a character
// the charset lacks becomes '?'.
void put_in_locale_charset(console& con, const char* text, std::size_t len);

} // namespace vectores
