// Texts in the locale's charset. The program's texts are UTF-8 in the source;
// a terminal in code page 437 or Latin-1 gets them converted by iconv, each
// text once, since the same few texts are written over and over.
#include "console/charset.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace vectores {

static bool is_ascii(const char* text, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

void charset_open(console& con)
{
    const char* codeset = nl_langinfo(CODESET);
    con.utf8 = std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    if (con.utf8)
        return;
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr): iconv_open failed
        con.utf8 = true;                       // no converter for it: UTF-8 is still the best guess
        return;
    }
    con.converter = cd;
}

void charset_close(console& con)
{
    if (con.converter != nullptr)
        iconv_close(static_cast<iconv_t>(con.converter));
    con.converter = nullptr;
}

// A character the charset lacks becomes '?', so the rest of the text still shows.
static std::size_t convert(console& con, const char* text, std::size_t len, char* to, std::size_t room)
{
    iconv_t cd = static_cast<iconv_t>(con.converter);
    char* in = const_cast<char*>(text);
    std::size_t in_left = len;
    char* out = to;
    std::size_t out_left = room;
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // no room left: keep what fits
        if (out_left == 0)
            break;
        *out++ = '?';
        --out_left;
        do {
            ++in;
            --in_left;
        } while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv(cd, nullptr, nullptr, &out, &out_left);
    return static_cast<std::size_t>(out - to);
}

const char* in_locale_charset(console& con, const char* text, std::size_t& len)
{
    if (con.converter == nullptr || is_ascii(text, len))
        return text;
    for (std::size_t i = 0; i < con.kept_count; ++i)
        if (con.kept[i].source == text) {
            len = con.kept[i].len;
            return con.store + con.kept[i].at;
        }
    // A terminal charset makes no text longer than twice its UTF-8.
    std::size_t room = sizeof con.store - con.store_len;
    if (con.kept_count == sizeof con.kept / sizeof con.kept[0] || room < 2 * len)
        return text; // never with this program's texts; UTF-8 beats nothing
    char* at = con.store + con.store_len;
    std::size_t made = convert(con, text, len, at, room);
    con.kept[con.kept_count++] = {text, static_cast<std::uint16_t>(con.store_len),
                                  static_cast<std::uint16_t>(made)};
    con.store_len += made;
    len = made;
    return at;
}

} // namespace vectores
