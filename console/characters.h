// Characters in the bytes of the user's charset: how long each is, what it
// is, and how many columns it takes on the screen.
#pragma once

#include <cstddef>
#include <cwchar>

namespace vectores {

struct character {
    std::size_t len; // bytes
    int width;       // columns: 0 (combining), 1, or 2 (wide)
    wchar_t code;
    bool width_unknown = false; // the locale does not know how wide it is (wcwidth -1): taken as 1
};

// UTF-8's rule for a character's first byte: how many bytes the character
// has (1 to 4), or 0 for a byte that starts none (a continuation byte).
constexpr std::size_t utf8_length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

// A byte that continues a UTF-8 character: 10xxxxxx.
constexpr bool utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character that starts bytes[0..len), len > 0: by UTF-8 when utf8, else
// by the locale main has set. A byte that starts no character is one of its
// own, one column wide, so that nothing is ever stuck on it.
character character_at(bool utf8, const char* bytes, std::size_t len);

// A character that goes on the screen as itself: no C0 or C1 control, no DEL.
bool printable(wchar_t code);

} // namespace vectores
