// Which characters the line display draws as they are and which as '?': a
// character of a width the locale does not know could take two cells on the
// terminal, or none, and is never sent; nor is a format character, which
// could turn the row around; a combining mark behind a letter goes on that
// letter, as itself. Typed, or pasted, at a prompt on the model screen.
#include "console/line_display.h"
#include "locale_guard.h"
#include "model_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vectores {
namespace {

using testing::screen;

struct shown_case {
    const char* name;
    std::vector<std::string> typed; // one key each
    std::string row;                // the prompt's row after them
};

void PrintTo(const shown_case& c, std::ostream* os)
{
    *os << c.name;
}

class DisplayCharacters : public ::testing::TestWithParam<shown_case> {};

TEST_P(DisplayCharacters, DrawsEachCharacterAsItselfOrAsAQuestionMark)
{
    const shown_case& c = GetParam();
    testing::locale_guard charset("C.UTF-8");
    ASSERT_TRUE(charset.ok());
    const std::string prompt = "Elemento 1: ";
    screen term(40);
    term.write(prompt);
    static line_editor ed; // large: kept off the stack
    ed = line_editor{};
    editor_start(ed);
    line_display d;
    display_start(d, 40, static_cast<int>(prompt.size()));
    display_sink sink = screen::sink_for(term);
    // Drawn once, after every key, as a burst of keys is: the model screen
    // gives a combining mark a cell of its own, so that a move over one
    // would count a cell more than a terminal does.
    for (const std::string& key : c.typed)
        editor_key(ed, key_kind::character, reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                   false);
    display_draw(d, ed, sink);
    EXPECT_EQ(term.rows(), std::vector<std::string>{prompt + c.row});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DisplayCharacters, ::testing::Values(
    shown_case{"unknown_width_alone", {"\xcd\xb8"}, "?"},                           // U+0378, unassigned
    shown_case{"unknown_width_between_digits", {"1", "\xcd\xb8", "2"}, "1?2"},
    shown_case{"accent_on_a_letter", {"e", "\xcc\x81"}, "e\xcc\x81"},                  // e, U+0301
    shown_case{"accent_on_a_letter_then_a_digit", {"e", "\xcc\x81", "5"}, "e\xcc\x81" "5"}));
// clang-format on

// A format character or a line or paragraph separator, typed or pasted
// between two digits, in the locale's charset: drawn as one '?' and never
// sent, neither when the line is drawn nor in the text kept of it. The soft
// hyphen is drawn as itself, a hyphen in one cell.
struct format_case {
    const char* name;
    const char* locale;
    std::string character;
    bool as_itself = false;
};

void PrintTo(const format_case& c, std::ostream* os)
{
    *os << c.name;
}

class FormatCharacters : public ::testing::TestWithParam<format_case> {};

TEST_P(FormatCharacters, AreDrawnAsOneQuestionMarkAndNeverSent)
{
    const format_case& c = GetParam();
    testing::locale_guard charset(c.locale);
    ASSERT_TRUE(charset.ok());
    const std::string prompt = "Elemento 1: ";
    const std::string shown = c.as_itself ? c.character : "?";
    for (bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        struct terminal {
            screen term{40};
            std::string sent;
        } out;
        out.term.write(prompt);
        static line_editor ed; // large: kept off the stack
        ed = line_editor{};
        editor_open(ed, std::string(c.locale) == "C.UTF-8");
        editor_start(ed);
        line_display d;
        display_start(d, 40, static_cast<int>(prompt.size()));
        display_sink sink = {
            &out,
            [](void* to, const char* bytes, std::size_t len) {
                auto* t = static_cast<terminal*>(to);
                t->sent.append(bytes, len);
                t->term.write({bytes, len});
            },
            [](void* to, cursor_move how, int n) { static_cast<terminal*>(to)->term.move(how, n); }};
        for (const std::string& key : {std::string("1"), c.character, std::string("2")})
            editor_key(ed, key_kind::character, reinterpret_cast<const unsigned char*>(key.data()),
                       key.size(), pasted);
        display_draw(d, ed, sink);
        editor_key(ed, key_kind::left, nullptr, 0, false);
        display_draw(d, ed, sink);
        EXPECT_EQ(out.term.rows(), std::vector<std::string>{prompt + "1" + shown + "2"});
        EXPECT_EQ(out.term.cursor(), (std::pair{0, 14})); // on the 2: the character took one cell
        std::string kept;
        auto keep = [](void* to, const char* bytes, std::size_t len) {
            static_cast<std::string*>(to)->append(bytes, len);
        };
        display_text(d, ed, keep, &kept);
        EXPECT_EQ(kept, "1" + shown + "2");
        if (!c.as_itself)
            EXPECT_EQ(out.sent.find(c.character), std::string::npos);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FormatCharacters, ::testing::Values(
    format_case{"right_to_left_override", "C.UTF-8", "\xe2\x80\xae"},  // U+202E
    format_case{"left_to_right_override", "C.UTF-8", "\xe2\x80\xad"},  // U+202D
    format_case{"right_to_left_isolate", "C.UTF-8", "\xe2\x81\xa7"},   // U+2067
    format_case{"left_to_right_mark", "C.UTF-8", "\xe2\x80\x8e"},      // U+200E
    format_case{"zero_width_joiner", "C.UTF-8", "\xe2\x80\x8d"},       // U+200D
    format_case{"byte_order_mark", "C.UTF-8", "\xef\xbb\xbf"},         // U+FEFF
    format_case{"tag_latin_capital_a", "C.UTF-8", "\xf3\xa0\x81\x81"}, // U+E0041
    format_case{"arabic_number_sign", "C.UTF-8", "\xd8\x80"},          // U+0600, one cell to the C library
    format_case{"line_separator", "C.UTF-8", "\xe2\x80\xa8"},          // U+2028
    format_case{"paragraph_separator", "C.UTF-8", "\xe2\x80\xa9"},     // U+2029
    format_case{"soft_hyphen", "C.UTF-8", "\xc2\xad", true},           // U+00AD
    format_case{"hebrew_left_to_right_mark", "C.ISO-8859-8", "\xfd"},  // U+200E
    format_case{"hebrew_right_to_left_mark", "C.ISO-8859-8", "\xfe"},  // U+200F
    format_case{"latin_1_soft_hyphen", "C.ISO-8859-1", "\xad", true}), // U+00AD
    [](const ::testing::TestParamInfo<format_case>& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace vectores
