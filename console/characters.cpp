#include "console/characters.h"
#include "console/character_tables.h"

#include <span>
#include <wchar.h>

namespace vectores {

namespace {

// The range the second byte of a character has to be in, by its first: a
// continuation byte's, but narrower where one outside would make an overlong
// form (after E0 and F0), a surrogate (after ED) or a code beyond U+10FFFF
// (after F4).
void second_byte_range(unsigned char lead, unsigned char& low, unsigned char& high)
{
    low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

std::size_t decode_utf8(const char* bytes, std::size_t len, wchar_t& code)
{
    auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t n = utf8_length(lead);
    code = no_character;
    if (n == 0 || n > len)
        return 1;
    unsigned value = n == 1 ? lead : lead & (0x7FU >> n);
    for (std::size_t i = 1; i < n; ++i) {
        auto next = static_cast<unsigned char>(bytes[i]);
        unsigned char low = 0x80, high = 0xBF;
        if (i == 1)
            second_byte_range(lead, low, high);
        if (next < low || next > high)
            return 1;
        value = value << 6 | (next & 0x3FU);
    }
    code = static_cast<wchar_t>(value);
    return n;
}

std::size_t decode_by_locale(const char* bytes, std::size_t len, wchar_t& code)
{
    std::mbstate_t state{};
    std::size_t n = std::mbrtowc(&code, bytes, len, &state);
    if (n == 0) { // a NUL
        code = 0;
        return 1;
    }
    if (n > len) { // no character, or one cut short
        code = no_character;
        return 1;
    }
    return n;
}

// Whether code lies in one of the ranges, sorted and apart.
bool in_ranges(std::span<const code_range> ranges, char32_t code)
{
    std::size_t low = 0, high = ranges.size();
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        if (code < ranges[mid].first)
            high = mid;
        else if (code > ranges[mid].last)
            low = mid + 1;
        else
            return true;
    }
    return false;
}

} // namespace

character character_at(bool utf8, const char* bytes, std::size_t len)
{
    wchar_t code = 0;
    std::size_t n = utf8 ? decode_utf8(bytes, len, code) : decode_by_locale(bytes, len, code);
    int width = code == no_character ? 1 : ::wcwidth(code);
    return {n, width < 0 ? 1 : width > 2 ? 2 : width, code, width < 0};
}

bool printable(wchar_t code)
{
    return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0) && code != no_character;
}

bool format_character_in_table(char32_t code)
{
    return in_ranges(format_ranges, code);
}

} // namespace vectores
