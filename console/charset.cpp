// Texts in the locale's charset. The program's texts are UTF-8 in the source;
// a terminal in code page 437 or Latin-1 gets them converted by iconv.
#include "console/charset.h"

#include "console/characters.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace vectores {

namespace {

// Compared here rather than by strcmp, whose look-up alone would cost a
// run into a file more than all the comparing.
bool same_name(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

void charset_open(charset_state& cs)
{
    const char* codeset = nl_langinfo(CODESET);
    cs.utf8 = same_name(codeset, "UTF-8") || same_name(codeset, "ANSI_X3.4-1968");
    if (cs.utf8)
        return;
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr): iconv_open failed
        cs.utf8 = true;                        // no converter for it: UTF-8 is still the best guess
        return;
    }
    cs.converter = cd;
}

void charset_close(charset_state& cs)
{
    if (cs.converter != nullptr)
        iconv_close(static_cast<iconv_t>(cs.converter));
    cs.converter = nullptr;
}

bool charset_is_utf8(const charset_state& cs)
{
    return cs.utf8;
}

namespace {

// Eight bytes at a time: every text written goes through here.
bool is_ascii(const char* text, std::size_t len)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, text + i, 8);
        if ((eight & high_bits) != 0)
            return false;
    }
    for (; i < len; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Converts as much of text as fits into to[0..room); text and len move past
// what was converted. A character the charset lacks becomes '?', so that the
// rest of the text still shows.
std::size_t convert(iconv_t cd, const char*& text, std::size_t& len, char* to, std::size_t room)
{
    char* in = const_cast<char*>(text);
    char* out = to;
    std::size_t out_left = room;
    while (len > 0) {
        if (iconv(cd, &in, &len, &out, &out_left) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || out_left == 0)
            break; // no room left: the rest goes in the next piece
        *out++ = '?';
        --out_left;
        do {
            ++in;
            --len;
        } while (len > 0 && utf8_continuation(static_cast<unsigned char>(*in)));
    }
    iconv(cd, nullptr, nullptr, &out, &out_left);
    text = in;
    return static_cast<std::size_t>(out - to);
}

// The kept conversion of exactly this text, found by its content: a text
// written again from the same address may have changed meanwhile.
const charset_state::kept_text* find_kept(const charset_state& cs, const char* text, std::size_t len)
{
    for (std::size_t i = 0; i < cs.kept_count; ++i) {
        const charset_state::kept_text& k = cs.kept[i];
        if (k.source_len == len && std::memcmp(cs.store + k.source, text, len) == 0)
            return &k;
    }
    return nullptr;
}

// A charset for a terminal makes no text longer than twice its UTF-8; the
// texts of this program all fit, and are kept.
bool keep(charset_state& cs, const char* text, std::size_t len)
{
    if (cs.kept_count == sizeof cs.kept / sizeof cs.kept[0] || sizeof cs.store - cs.store_len < 3 * len)
        return false;
    iconv_t cd = static_cast<iconv_t>(cs.converter);
    charset_state::kept_text& k = cs.kept[cs.kept_count];
    k.source = static_cast<std::uint16_t>(cs.store_len);
    k.source_len = static_cast<std::uint16_t>(len);
    std::memcpy(cs.store + cs.store_len, text, len);
    cs.store_len += len;
    std::size_t left = len;
    std::size_t made = convert(cd, text, left, cs.store + cs.store_len, sizeof cs.store - cs.store_len);
    k.converted = static_cast<std::uint16_t>(cs.store_len);
    k.converted_len = static_cast<std::uint16_t>(made);
    cs.store_len += made;
    ++cs.kept_count;
    return true;
}

} // namespace

std::size_t charset_convert(charset_state& cs, const char*& text, std::size_t& len, const char*& piece)
{
    if (cs.converter == nullptr || is_ascii(text, len)) {
        piece = text; // the same bytes in every charset of a terminal
        std::size_t all = len;
        text += len;
        len = 0;
        return all;
    }
    const charset_state::kept_text* k = find_kept(cs, text, len);
    if (k == nullptr && keep(cs, text, len))
        k = &cs.kept[cs.kept_count - 1];
    if (k != nullptr) {
        piece = cs.store + k->converted;
        text += len;
        len = 0;
        return k->converted_len;
    }
    // Too much to keep: converted piece by piece, as it goes out.
    piece = cs.piece;
    return convert(static_cast<iconv_t>(cs.converter), text, len, cs.piece, sizeof cs.piece);
}

} // namespace vectores
