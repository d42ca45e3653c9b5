// Which characters the line display draws as they are and which as '?': a
// character of a width the locale does not know could take two cells on the
// terminal, or none, and is never sent; a combining mark behind a letter
// goes on that letter, as itself. Typed at a prompt on the model screen.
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

} // namespace
} // namespace vectores
