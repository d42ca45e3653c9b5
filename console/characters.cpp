#include "console/characters.h"

#include <wchar.h>

namespace vectores {

namespace {

constexpr wchar_t no_character = 0xFFFD;

std::size_t decode_utf8(const char* bytes, std::size_t len, wchar_t& code)
{
    auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t n = utf8_length(lead);
    if (n == 0 || n > len) {
        code = no_character;
        return 1;
    }
    unsigned value = n == 1 ? lead : lead & (0x7FU >> n);
    for (std::size_t i = 1; i < n; ++i) {
        auto next = static_cast<unsigned char>(bytes[i]);
        if (!utf8_continuation(next)) {
            code = no_character;
            return 1;
        }
        value = value << 6 | (next & 0x3FU);
    }
    code = static_cast<wchar_t>(value);
    return n;
}

std::size_t decode_by_locale(const char* bytes, std::size_t len, wchar_t& code)
{
    std::mbstate_t state{};
    std::size_t n = std::mbrtowc(&code, bytes, len, &state);
    if (n == 0 || n > len) { // a NUL, or no character
        code = static_cast<wchar_t>(static_cast<unsigned char>(bytes[0]));
        return 1;
    }
    return n;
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

} // namespace vectores
