// Which bytes make one keystroke: each case is the bytes of exactly one key.
#include "console/keystroke.h"
#include "locale_guard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

namespace vectores {
namespace {

struct key_case {
    const char* name;
    std::string bytes;
    bool utf8;
    bool ends_by_timeout;     // complete only when no further byte comes
    const char* locale = "C"; // the multi-byte cases need a real locale of their charset
};

void PrintTo(const key_case& c, std::ostream* os)
{
    *os << c.name;
}

class Keystroke : public ::testing::TestWithParam<key_case> {};

TEST_P(Keystroke, TakesEveryByteOfTheKeyAndNoMore)
{
    const key_case& c = GetParam();
    testing::locale_guard locale(c.locale);
    ASSERT_TRUE(locale.ok());
    keystroke key;
    key.utf8 = c.utf8;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        int wait = keystroke_feed(key, static_cast<unsigned char>(c.bytes[i]));
        bool last = i + 1 == c.bytes.size();
        if (last && !c.ends_by_timeout)
            EXPECT_EQ(wait, 0) << "byte " << i << " should end the key";
        else
            EXPECT_GT(wait, 0) << "byte " << i << " should not end the key";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, Keystroke, ::testing::Values(
    key_case{"letter", "a", true, false},
    key_case{"enter", "\r", true, false},
    key_case{"control_d", "\x04", true, false},
    key_case{"up_csi", "\x1b[A", true, false},
    key_case{"up_ss3", "\x1bOA", true, false},
    key_case{"f1_ss3", "\x1bOP", true, false},
    key_case{"f5", "\x1b[15~", true, false},
    key_case{"ctrl_right", "\x1b[1;5C", true, false},
    key_case{"f1_linux_console", "\x1b[[A", true, false},
    key_case{"alt_x", "\x1bx", true, false},
    key_case{"lone_escape", "\x1b", true, true},
    key_case{"endless_sequence_ends_at_32_bytes", "\x1b[" + std::string(30, '1'), true, false},
    key_case{"enye_utf8", "\xc3\xb1", true, false},
    key_case{"euro_utf8", "\xe2\x82\xac", true, false},
    key_case{"emoji_utf8", "\xf0\x9f\x98\x80", true, false},
    // The locale's own decoder, as for a terminal in a charset other than
    // UTF-8: a character cut short waits for the rest.
    key_case{"enye_by_the_locale", "\xc3\xb1", false, false, "C.UTF-8"},
    key_case{"euro_by_the_locale", "\xe2\x82\xac", false, false, "C.UTF-8"},
    key_case{"enye_latin1", "\xf1", false, false, "C.ISO-8859-1"},
    key_case{"cyrillic_koi8r", "\xc1", false, false, "C.KOI8-R"},
    key_case{"kanji_euc_jp", "\xb0\xa1", false, false, "C.EUC-JP"},
    key_case{"euc_jp_lead_alone", "\xb0", false, true, "C.EUC-JP"},
    // A UTF-8 byte that starts no character is a key of its own at once:
    // nothing that follows could make it one.
    key_case{"utf8_lead_c0", "\xc0", true, false},
    key_case{"utf8_lead_c1", "\xc1", true, false},
    key_case{"utf8_lead_f5", "\xf5", true, false},
    key_case{"utf8_lead_f8", "\xf8", true, false},
    key_case{"utf8_lead_ff", "\xff", true, false}),
    [](const ::testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });
// clang-format on

// Bytes that make more than one key, or no character: the keys they make,
// each as its bytes and its kind. A byte that cuts a character short is
// given back, to start the next key; what was cut short is no character.
// So is an ESC, whatever it cuts short: it always starts a key.
struct split_case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::vector<std::pair<std::string, key_kind>> keys;
    const char* locale = "C";
};

void PrintTo(const split_case& c, std::ostream* os)
{
    *os << c.name;
}

class KeystrokeSplit : public ::testing::TestWithParam<split_case> {};

TEST_P(KeystrokeSplit, GivesBackTheByteThatCutsACharacterShort)
{
    const split_case& c = GetParam();
    testing::locale_guard locale(c.locale);
    ASSERT_TRUE(locale.ok());
    std::vector<std::pair<std::string, key_kind>> got;
    keystroke key;
    key.utf8 = c.utf8;
    auto finish = [&] {
        got.emplace_back(std::string(reinterpret_cast<const char*>(key.bytes), key.len), keystroke_kind(key));
        key = keystroke{};
        key.utf8 = c.utf8;
    };
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        int wait = keystroke_feed(key, static_cast<unsigned char>(c.bytes[i]));
        if (wait < 0) {
            finish();
            wait = keystroke_feed(key, static_cast<unsigned char>(c.bytes[i]));
            ASSERT_GE(wait, 0) << "byte " << i << " given back twice";
        }
        if (wait == 0)
            finish();
    }
    if (key.len > 0) // over when no more bytes come
        finish();
    EXPECT_EQ(got, c.keys);
}

constexpr key_kind character_key = key_kind::character;
constexpr key_kind no_key = key_kind::other;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeystrokeSplit, ::testing::Values(
    split_case{"euc_jp_kanji_then_a_digit", "\xb0\xa1" "5", false,
               {{"\xb0\xa1", character_key}, {"5", character_key}}, "C.EUC-JP"},
    split_case{"euc_jp_stray_lead_then_a_digit", "\xb0" "5", false, {{"\xb0", no_key}, {"5", character_key}},
               "C.EUC-JP"},
    split_case{"euc_jp_three_bytes_cut_at_the_third", "\x8f\xb0" "5", false,
               {{"\x8f\xb0", no_key}, {"5", character_key}}, "C.EUC-JP"},
    split_case{"euc_jp_stray_lead_then_a_character", "\xb0\x8e\xb1", false,
               {{"\xb0", no_key}, {"\x8e\xb1", character_key}}, "C.EUC-JP"}, // a half-width katakana
    split_case{"euc_jp_byte_of_no_character", "\xff" "5", false, {{"\xff", no_key}, {"5", character_key}},
               "C.EUC-JP"},
    split_case{"euc_jp_lead_at_the_end", "5\xb0", false, {{"5", character_key}, {"\xb0", no_key}}, "C.EUC-JP"},
    split_case{"latin1_letter", "\xf1", false, {{"\xf1", character_key}}, "C.ISO-8859-1"},
    split_case{"utf8_cut_short_then_a_digit", "\xe2\x82" "5", true, {{"\xe2\x82", no_key}, {"5", character_key}}},
    split_case{"utf8_overlong_of_two_bytes", "\xc1\xb1", true, {{"\xc1", no_key}, {"\xb1", no_key}}},
    split_case{"utf8_lead_f8", "\xf8\x88\x80\x80", true,
               {{"\xf8", no_key}, {"\x88", no_key}, {"\x80", no_key}, {"\x80", no_key}}},
    split_case{"escape_right_before_a_start_mark", "\x1b\x1b[200~", true,
               {{"\x1b", no_key}, {"\x1b[200~", key_kind::paste_begin}}},
    split_case{"alt_shift_o_right_before_a_start_mark", "\x1bO\x1b[200~", true,
               {{"\x1bO", no_key}, {"\x1b[200~", key_kind::paste_begin}}},
    split_case{"sequence_cut_short_by_an_escape", "\x1b[1;5\x1b[D", true,
               {{"\x1b[1;5", no_key}, {"\x1b[D", key_kind::left}}}),
    [](const ::testing::TestParamInfo<split_case>& info) { return std::string(info.param.name); });
// clang-format on

// What a keystroke is when the wait for its next byte runs out: how many
// of its bytes make the key, and its kind. A paste's mark cut short after
// ESC [ 2 is no key: its ESC is a key alone, and the rest is typed text.
struct timed_out_case {
    const char* name;
    std::string bytes;
    std::size_t len;
    key_kind kind;
};

void PrintTo(const timed_out_case& c, std::ostream* os)
{
    *os << c.name;
}

class KeystrokeTimedOut : public ::testing::TestWithParam<timed_out_case> {};

TEST_P(KeystrokeTimedOut, IsWhatCameOrItsEscapeAlone)
{
    const timed_out_case& c = GetParam();
    keystroke key;
    for (char b : c.bytes)
        ASSERT_GT(keystroke_feed(key, static_cast<unsigned char>(b)), 0);
    keystroke_time_out(key);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.bytes), key.len), c.bytes.substr(0, c.len));
    EXPECT_EQ(static_cast<int>(keystroke_kind(key)), static_cast<int>(c.kind));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeystrokeTimedOut, ::testing::Values(
    timed_out_case{"lone_escape", "\x1b", 1, no_key},
    timed_out_case{"alt_bracket", "\x1b[", 2, no_key},
    timed_out_case{"alt_shift_o", "\x1bO", 2, no_key},
    timed_out_case{"mark_cut_after_its_2", "\x1b[2", 1, no_key},
    timed_out_case{"mark_cut_after_its_20", "\x1b[20", 1, no_key},
    timed_out_case{"start_mark_cut_before_its_tilde", "\x1b[200", 1, no_key},
    timed_out_case{"end_mark_cut_before_its_tilde", "\x1b[201", 1, no_key},
    timed_out_case{"other_sequence_cut_short", "\x1b[22", 4, no_key},
    timed_out_case{"ctrl_left_cut_short", "\x1b[1;5", 6, no_key},
    timed_out_case{"utf8_cut_short", "\xe2\x82", 2, no_key}),
    [](const ::testing::TestParamInfo<timed_out_case>& info) { return std::string(info.param.name); });
// clang-format on

// Sequences that share their last byte, told apart by how they begin: the
// kind each one is, for the editor.
struct kind_case {
    const char* name;
    std::string bytes;
    key_kind kind;
};

void PrintTo(const kind_case& c, std::ostream* os)
{
    *os << c.name;
}

class KeystrokeKind : public ::testing::TestWithParam<kind_case> {};

TEST_P(KeystrokeKind, IsTheKeyItsSequenceNames)
{
    const kind_case& c = GetParam();
    keystroke key;
    for (char b : c.bytes)
        keystroke_feed(key, static_cast<unsigned char>(b));
    EXPECT_EQ(key.len, c.bytes.size());
    EXPECT_EQ(static_cast<int>(keystroke_kind(key)), static_cast<int>(c.kind));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeystrokeKind, ::testing::Values(
    kind_case{"rxvt_ctrl_left", "\x1bOd", key_kind::word_left},
    kind_case{"rxvt_ctrl_right", "\x1bOc", key_kind::word_right},
    kind_case{"ss3_left", "\x1bOD", key_kind::left},
    kind_case{"f1_ss3_is_no_delete", "\x1bOP", key_kind::other},
    kind_case{"st_delete", "\x1b[P", key_kind::remove},
    kind_case{"csi_p_with_a_parameter_is_no_delete", "\x1b[2P", key_kind::other}),
    [](const ::testing::TestParamInfo<kind_case>& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace vectores
