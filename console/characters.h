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
// has (1 to 4), or 0 for a byte that starts none: a continuation byte, C0 and
// C1 (which could only start an overlong form of an ASCII character), and F5
// to FF (which could only start one beyond U+10FFFF).
constexpr std::size_t utf8_length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

// A byte that continues a UTF-8 character: 10xxxxxx.
constexpr bool utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// What a byte that is part of no character stands for.
constexpr wchar_t no_character = 0xFFFD;

// The character that starts bytes[0..len), len > 0: by UTF-8 when utf8, else
// by the locale main has set. A byte that is part of no character (in UTF-8:
// an overlong form, a surrogate, a code beyond U+10FFFF, a byte that starts
// nothing, a character cut short) is one of its own, no_character, one
// column wide: nothing is ever stuck on it, and it is never printable.
character character_at(bool utf8, const char* bytes, std::size_t len);

// A character that goes on the screen as itself: no C0 or C1 control, no DEL.
bool printable(wchar_t code);

// A format character, or a line or paragraph separator (Unicode's general
// categories Cf, Zl and Zp, from console/character_tables.h): one a terminal
// may let change how the text around it shows, as U+202E turns the rest of
// the row around and U+200D joins two characters into one. The soft hyphen,
// U+00AD, is none here: terminals draw it as a hyphen, in the one cell the C
// library gives it, and it moves nothing around it. Below it there is none:
// the line's every character is asked about at every drawing, and most text
// never comes to the table.
bool format_character_in_table(char32_t code);
inline bool format_character(char32_t code)
{
    constexpr char32_t soft_hyphen = 0xAD;
    return code > soft_hyphen && format_character_in_table(code);
}

} // namespace vectores
