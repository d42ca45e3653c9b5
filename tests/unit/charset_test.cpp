// The texts in the locale's charset, whatever buffer they come from; and the
// characters that bytes of the charset make.
#include "console/characters.h"
#include "fed_console.h"
#include "locale_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vectores {
namespace {

using testing::fed_console;
using testing::locale_guard;

struct charset_case {
    const char* locale;
    std::string text, written;
};

void PrintTo(const charset_case& c, std::ostream* os)
{
    *os << c.locale << " " << ::testing::PrintToString(c.text);
}

class Charset : public ::testing::TestWithParam<charset_case> {};

TEST_P(Charset, WritesEachTextInTheLocalesBytes)
{
    locale_guard locale(GetParam().locale);
    ASSERT_TRUE(locale.ok());
    fed_console fed("");
    put(fed.get(), GetParam().text);
    EXPECT_EQ(fed.output(), GetParam().written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Charset, ::testing::Values(
    charset_case{"C.UTF-8", "tamaño", "tamaño"},
    charset_case{"C", "tamaño", "tamaño"},                      // today's terminals are UTF-8
    charset_case{"C.ISO-8859-1", "tamaño «x»", "tama\xf1o \xabx\xbb"},
    charset_case{"C.IBM437", "tamaño tendrán unión", "tama\xa4o tendr\xa0n uni\xa2n"},
    charset_case{"C.KOI8-R", "tamaño y más", "tama?o y m?s"},   // each letter it lacks is one '?'
    charset_case{"C.ISO-8859-1", std::string(3000, 'a') + "ñ" + std::string(3000, 'b'),
                 std::string(3000, 'a') + "\xf1" + std::string(3000, 'b')})); // too long to keep
// clang-format on

TEST(Charset, ABufferWrittenAgainAfterAChangeGivesItsNewText)
{
    locale_guard locale("C.ISO-8859-1");
    ASSERT_TRUE(locale.ok());
    fed_console fed("");
    char text[] = "año";
    put(fed.get(), text);
    text[2] = '\xa9'; // the same buffer, now "aéo"
    put(fed.get(), text);
    EXPECT_EQ(fed.output(), "a\xf1o"
                            "a\xe9o");
}

// The characters that make up some bytes, one after another, as character_at
// takes them: each as its length in bytes and its code. Whatever is part of
// no character is bytes of their own, each no_character, one column wide.
struct split_case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::size_t, wchar_t>> characters;
    const char* locale = "C.UTF-8"; // UTF-8 needs no locale: the others are decoded by theirs
};

void PrintTo(const split_case& c, std::ostream* os)
{
    *os << c.name;
}

class Characters : public ::testing::TestWithParam<split_case> {};

TEST_P(Characters, SplitTheBytesIntoCharactersOrBytesOfNone)
{
    const split_case& c = GetParam();
    locale_guard locale(c.locale);
    ASSERT_TRUE(locale.ok());
    bool utf8 = std::string(c.locale) == "C.UTF-8";
    std::vector<std::pair<std::size_t, wchar_t>> got;
    for (std::size_t i = 0; i < c.bytes.size();) {
        character ch = character_at(utf8, c.bytes.data() + i, c.bytes.size() - i);
        got.emplace_back(ch.len, ch.code);
        if (ch.code == no_character) {
            EXPECT_EQ(ch.width, 1) << "byte " << i;
            EXPECT_FALSE(printable(ch.code)) << "byte " << i;
        }
        i += ch.len;
    }
    EXPECT_EQ(got, c.characters);
}

constexpr std::pair<std::size_t, wchar_t> none{1, no_character};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Characters, ::testing::Values(
    split_case{"ascii", "q5", {{1, 'q'}, {1, '5'}}},
    split_case{"shortest_of_each_length", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80",
               {{2, 0x80}, {3, 0x800}, {4, 0x10000}}},
    split_case{"around_the_surrogates_and_the_last_code", "\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf",
               {{3, 0xD7FF}, {3, 0xE000}, {4, 0x10FFFF}}},
    // Overlong forms of 'q', and of NUL: each byte on its own.
    split_case{"overlong_of_two_bytes", "\xc1\xb1", {none, none}},
    split_case{"overlong_nul", "\xc0\x80", {none, none}},
    split_case{"overlong_of_three_bytes", "\xe0\x81\xb1", {none, none, none}},
    split_case{"overlong_of_four_bytes", "\xf0\x80\x81\xb1", {none, none, none, none}},
    split_case{"surrogate", "\xed\xa0\x80\xed\xbf\xbf", {none, none, none, none, none, none}},
    split_case{"beyond_the_last_code", "\xf4\x90\x80\x80", {none, none, none, none}},
    split_case{"lead_f5", "\xf5\x80\x80\x80", {none, none, none, none}},
    split_case{"lead_f8_of_a_five_byte_form", "\xf8\x88\x80\x80\x80", {none, none, none, none, none}},
    split_case{"lead_fe", "\xfe\x80\x80\x80", {none, none, none, none}},
    split_case{"lone_continuation", "\x80\xbf" "5", {none, none, {1, '5'}}},
    split_case{"cut_short_by_a_digit", "\xe2\x82" "5", {none, none, {1, '5'}}},
    split_case{"cut_short_by_the_end", "5\xf0\x9f\x98", {{1, '5'}, none, none, none}},
    // A charset of more than one byte other than UTF-8, by the locale.
    split_case{"euc_jp_kanji", "\xb0\xa1" "5", {{2, 0x4E9C}, {1, '5'}}, "C.EUC-JP"},
    split_case{"euc_jp_stray_lead", "\xb0" "5", {none, {1, '5'}}, "C.EUC-JP"},
    split_case{"euc_jp_byte_of_no_character", "\xff", {none}, "C.EUC-JP"},
    split_case{"euc_jp_cut_short_by_the_end", "5\xb0", {{1, '5'}, none}, "C.EUC-JP"}),
    [](const ::testing::TestParamInfo<split_case>& info) { return std::string(info.param.name); });
// clang-format on

// UTF-8 as the standard has it, plainly: the bytes of a code.
std::string utf8_of(unsigned code)
{
    auto byte = [](unsigned b) { return static_cast<char>(b); };
    if (code < 0x80)
        return {byte(code)};
    if (code < 0x800)
        return {byte(0xC0 | code >> 6), byte(0x80 | (code & 0x3F))};
    if (code < 0x10000)
        return {byte(0xE0 | code >> 12), byte(0x80 | (code >> 6 & 0x3F)), byte(0x80 | (code & 0x3F))};
    return {byte(0xF0 | code >> 18), byte(0x80 | (code >> 12 & 0x3F)), byte(0x80 | (code >> 6 & 0x3F)),
            byte(0x80 | (code & 0x3F))};
}

// Every code but a surrogate is its own UTF-8, and no other bytes are any
// character: whatever starts with bytes that are no code's is one byte of no
// character. utf8_length gives each first byte the length of the codes it
// starts, 0 for one that starts none: the key queue counts on it to know
// how many bytes to wait for.
TEST(Characters, DecodeTheUtf8OfEachCodeAndNoOtherBytes)
{
    std::size_t lead_length[256] = {};
    for (unsigned code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::string bytes = utf8_of(code);
        character c = character_at(true, bytes.data(), bytes.size());
        if (c.len != bytes.size() || static_cast<unsigned>(c.code) != code) {
            ADD_FAILURE() << "code 0x" << std::hex << code << " decoded as 0x"
                          << static_cast<unsigned>(c.code) << ", " << c.len << " bytes";
            break;
        }
        lead_length[static_cast<unsigned char>(bytes[0])] = bytes.size();
    }
    for (int lead = 0; lead < 0x100; ++lead)
        EXPECT_EQ(utf8_length(static_cast<unsigned char>(lead)), lead_length[lead])
            << "lead 0x" << std::hex << lead;
    // Every start of up to three bytes that is not ASCII, then a continuation byte.
    for (unsigned start = 0x800000; start < 0x1000000; ++start) {
        const char bytes[] = {static_cast<char>(start >> 16), static_cast<char>(start >> 8),
                              static_cast<char>(start), '\x80'};
        character c = character_at(true, bytes, sizeof bytes);
        bool none = c.code == no_character && c.len == 1; // (U+FFFD itself is a character of three bytes)
        if (!none && utf8_of(static_cast<unsigned>(c.code)) != std::string(bytes, c.len)) {
            ADD_FAILURE() << "bytes 0x" << std::hex << start << "80 decoded as 0x"
                          << static_cast<unsigned>(c.code) << ", " << c.len << " bytes";
            break;
        }
    }
}

} // namespace
} // namespace vectores
