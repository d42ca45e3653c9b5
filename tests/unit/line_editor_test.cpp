// The line editor driven by what a terminal sends: each case is the bytes of
// the keys typed, decoded as the console decodes them, and the line they
// leave, with its cursor.
#include "console/line_editor.h"
#include "locale_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vectores {
namespace {

// Feeds the keys in `typed` to the editor; what the last one did.
edit type(line_editor& ed, const std::string& typed, bool pasted = false)
{
    edit last = edit::unchanged;
    keystroke key;
    key.utf8 = ed.utf8;
    auto finish = [&] {
        last = editor_key(ed, keystroke_kind(key), key.bytes, key.len, pasted);
        bool utf8 = key.utf8;
        key = keystroke{};
        key.utf8 = utf8;
    };
    for (std::size_t i = 0; i < typed.size(); ++i) {
        int wait = keystroke_feed(key, static_cast<unsigned char>(typed[i]));
        if (wait < 0) { // that byte starts the next key
            finish();
            --i;
            continue;
        }
        if (wait == 0)
            finish();
    }
    if (key.len > 0) // a key that ends only when no more bytes come, such as Escape
        finish();
    return last;
}

struct edit_case {
    const char* name;
    std::string typed;
    std::string line;
    std::size_t cursor;
    edit last = edit::changed;
    const char* locale = "C.UTF-8";
    editing_keys keys = {};
};

void PrintTo(const edit_case& c, std::ostream* os)
{
    *os << c.name;
}

class LineEditor : public ::testing::TestWithParam<edit_case> {};

TEST_P(LineEditor, LeavesTheLineAndItsCursor)
{
    const edit_case& c = GetParam();
    testing::locale_guard locale(c.locale);
    ASSERT_TRUE(locale.ok());
    static line_editor ed; // large: kept off the stack
    ed = line_editor{};
    ed.utf8 = std::string(c.locale) == "C.UTF-8";
    ed.keys = c.keys;
    editor_start(ed);
    edit last = type(ed, c.typed);
    EXPECT_EQ(std::string(ed.line, ed.len), c.line);
    EXPECT_EQ(ed.cursor, c.cursor);
    EXPECT_EQ(static_cast<int>(last), static_cast<int>(c.last));
}

constexpr editing_keys x_erases{0x18, 0x15, 0x17, 0x04};      // stty erase ^X
constexpr editing_keys x_kills{0x7F, 0x18, 0x17, 0x04};       // stty kill ^X
constexpr editing_keys a_kills{0x7F, 0x01, 0x17, 0x04};       // stty kill ^A: it wins over Home
constexpr editing_keys x_ends_input{0x7F, 0x15, 0x17, 0x18};  // stty eof ^X
constexpr editing_keys l_erases{0x0C, 0x15, 0x17, 0x04};      // stty erase ^L
constexpr editing_keys nothing_set{0, 0, 0, 0};               // every one switched off
constexpr editing_keys at_kills{0x7F, '@', 0x17, 0x04};       // stty kill @: printable, and still the kill
constexpr editing_keys hash_erases{'#', 0x15, 0x17, 0x04};    // stty erase #
constexpr editing_keys x_word_erases{0x7F, 0x15, 0x18, 0x04}; // stty werase ^X
constexpr editing_keys erase_off{0, 0x15, 0x17, 0x04};        // stty erase undef

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, LineEditor, ::testing::Values(
    edit_case{"insert", "12", "12", 2},
    edit_case{"insert_before_the_cursor", "2\x1b[D1", "12", 1},
    edit_case{"left_at_the_start", "1\x1b[D\x1b[D", "1", 0, edit::unchanged},
    edit_case{"right_and_ss3_arrows", "12\x1bOD\x1bOD\x1b[C", "12", 1},
    edit_case{"home_end", "23\x01" "1\x05" "4", "1234", 4},
    edit_case{"home_end_keys", "23\x1b[H" "1\x1b[F" "4\x1b[1~" "0\x1b[4~", "01234", 5},
    edit_case{"ctrl_b_ctrl_f", "13\x02" "2\x06\x06", "123", 3, edit::unchanged},
    edit_case{"backspace_del", "123\x7f", "12", 2},
    edit_case{"backspace_ctrl_h", "123\x08", "12", 2},
    edit_case{"backspace_at_the_start", "1\x01\x7f", "1", 0, edit::unchanged},
    edit_case{"delete", "123\x01\x1b[3~", "23", 0},
    edit_case{"delete_at_the_end", "1\x1b[3~", "1", 1, edit::unchanged},
    edit_case{"delete_as_st_sends_it", "123\x01\x1b[P", "23", 0},
    edit_case{"right_over_a_character_of_two_bytes", "ñ1\x01\x1b[C", "ñ1", 2, edit::changed},
    edit_case{"home_end_as_rxvt_sends_them", "23\x1b[7~1\x1b[8~4", "1234", 4},
    edit_case{"page_up_does_nothing", "12\x01\x1b[5~", "12", 0, edit::unchanged},
    edit_case{"ctrl_u_kills_to_the_start", "12 34\x1b[D\x15", "4", 0},
    edit_case{"ctrl_k_kills_to_the_end", "12 34\x01\x1b[C\x0b", "1", 1},
    edit_case{"ctrl_w_erases_a_word", "12 34  \x17", "12 ", 3},
    edit_case{"ctrl_w_twice", "12 34\x17\x17", "", 0},
    edit_case{"ctrl_d_deletes_under_the_cursor", "12\x01\x04", "2", 0},
    edit_case{"ctrl_d_on_an_empty_line_ends_the_input", "\x04", "", 0, edit::end_of_input},
    edit_case{"enter", "5\r", "5", 1, edit::line_done},
    edit_case{"enter_as_line_feed", "5\n", "5", 1, edit::line_done},
    edit_case{"tab_inserts_a_blank", "1\t2", "1 2", 3},
    edit_case{"function_key_inserts_nothing", "1\x1b[15~", "1", 1, edit::unchanged},
    edit_case{"f1_as_ss3_deletes_nothing", "12\x01\x1bOP", "12", 0, edit::unchanged},
    edit_case{"escape_alone_inserts_nothing", "1\x1b", "1", 1, edit::unchanged},
    edit_case{"alt_key_inserts_nothing", "1\x1bx", "1", 1, edit::unchanged},
    // By numbers: to the start of the one before, or of the next.
    edit_case{"ctrl_left_to_the_number_before", "12 345 6\x1b[1;5D\x1b[1;5D", "12 345 6", 3},
    edit_case{"ctrl_right_to_the_next_number", "12  34 5\x01\x1b[1;5C", "12  34 5", 4},
    edit_case{"alt_b_alt_f", "12 34\x1b" "b\x1b" "b\x1b" "f", "12 34", 3},
    edit_case{"rxvt_ctrl_arrows", "1 2 3\x1bOd\x1bOd\x1bOc", "1 2 3", 4},
    edit_case{"word_right_at_the_last_number_goes_to_the_end", "1 23\x01\x1b" "f\x1b" "f", "1 23", 4},
    edit_case{"word_left_inside_a_number", "1 234\x1b[D\x1b[1;5D", "1 234", 2},
    edit_case{"alt_modified_arrow_is_no_move", "12\x1b[1;3D", "12", 2, edit::unchanged},
    edit_case{"other_controls_insert_nothing", "1\x13\x11\x07", "1", 1, edit::unchanged},
    // Characters of more than one byte move and erase whole.
    edit_case{"wide_characters", "日本\x1b[D", "日本", 3, edit::changed},
    edit_case{"utf8_erase", "añ\x7f", "a", 1},
    edit_case{"utf8_cut_short_then_a_digit", "\xc3" "5", "5", 1},
    edit_case{"latin1_letters", "\xf1\xf1\x1b[D\x7f", "\xf1", 0, edit::changed, "C.ISO-8859-1"},
    // Bytes that are no character are never typed in, whatever key they make.
    edit_case{"utf8_overlong_of_two_bytes", "\xc1\xb1" "5", "5", 1},
    edit_case{"utf8_overlong_digit_after_c0", "\xc0\xb5" "5", "5", 1},
    edit_case{"utf8_overlong_of_three_bytes", "\xe0\x81\xb1" "5", "5", 1},
    edit_case{"utf8_overlong_of_four_bytes", "\xf0\x80\x81\xb1" "5", "5", 1},
    edit_case{"utf8_surrogate", "\xed\xa0\x80" "5", "5", 1},
    edit_case{"utf8_beyond_the_last_code", "\xf4\x90\x80\x80" "5", "5", 1},
    edit_case{"utf8_lead_f5", "\xf5\x80\x80\x80" "5", "5", 1},
    edit_case{"utf8_lead_f8", "\xf8\x88\x80\x80" "5", "5", 1},
    edit_case{"utf8_lead_fc", "\xfc\x80\x80\x80" "5", "5", 1},
    edit_case{"euc_jp_kanji", "\xb0\xa1" "5", "\xb0\xa1" "5", 3, edit::changed, "C.EUC-JP"},
    edit_case{"euc_jp_stray_lead_then_a_digit", "\xb0" "5", "5", 1, edit::changed, "C.EUC-JP"},
    edit_case{"euc_jp_byte_of_no_character", "\xff" "5", "5", 1, edit::changed, "C.EUC-JP"},
    edit_case{"euc_jp_stray_lead_alone", "5\xb0", "5", 1, edit::unchanged, "C.EUC-JP"},
    // The terminal's own characters, whatever the user set them to.
    edit_case{"stty_erase", "12\x18", "1", 1, edit::changed, "C.UTF-8", x_erases},
    edit_case{"stty_kill", "12\x18", "", 0, edit::changed, "C.UTF-8", x_kills},
    edit_case{"stty_kill_wins_over_home", "12\x01", "", 0, edit::changed, "C.UTF-8", a_kills},
    edit_case{"printable_stty_kill_kills", "12@3", "3", 1, edit::changed, "C.UTF-8", at_kills},
    edit_case{"printable_stty_erase_erases", "45#", "4", 1, edit::changed, "C.UTF-8", hash_erases},
    edit_case{"stty_eof", "\x18", "", 0, edit::end_of_input, "C.UTF-8", x_ends_input},
    edit_case{"ctrl_l_asks_for_the_screen_again", "12\x0c", "12", 2, edit::redraw},
    edit_case{"stty_erase_ctrl_l_erases", "12\x0c", "1", 1, edit::changed, "C.UTF-8", l_erases},
    edit_case{"ctrl_d_when_eof_is_another_key", "\x04", "", 0, edit::unchanged, "C.UTF-8", x_ends_input},
    edit_case{"ctrl_u_kills_when_stty_kill_is_another_key", "12 34\x1b[D\x15", "4", 0, edit::changed, "C.UTF-8",
              x_kills},
    edit_case{"all_switched_off_keeps_the_keys", "12\x7f\x15", "", 0, edit::changed, "C.UTF-8", nothing_set},
    // A key switched off is no key: a NUL (Ctrl-Space) is not the erase that is 0.
    edit_case{"stty_erase_off_nul_erases_nothing", std::string("12\0", 3), "12", 2, edit::unchanged, "C.UTF-8",
              erase_off},
    // What Ctrl-U, Ctrl-K and Ctrl-W take, Ctrl-Y puts back at the cursor,
    // which ends after it. Kills one after another are one text, in the
    // order it had in the line; a kill after any other key starts anew.
    edit_case{"ctrl_y_yanks_at_the_start", "4 5 6\x17\x01\x19", "64 5 ", 1},
    edit_case{"ctrl_y_yanks_what_ctrl_u_took", "4 5 6\x17\x01\x19\x05\x15\x19", "64 5 ", 5},
    edit_case{"ctrl_y_twice", "12\x15\x19\x19", "1212", 4},
    edit_case{"ctrl_y_with_nothing_killed", "1\x19", "1", 1, edit::unchanged},
    edit_case{"ctrl_w_after_ctrl_w_goes_before", "12 34 56\x17\x17\x19", "12 34 56", 8},
    edit_case{"ctrl_u_after_ctrl_k_goes_before", "12 34\x1b[D\x1b[D\x0b\x15\x19", "12 34", 5},
    edit_case{"ctrl_k_after_ctrl_u_goes_after", "12 34\x1b[D\x1b[D\x15\x0b\x19", "12 34", 5},
    edit_case{"a_kill_of_nothing_keeps_them_joined", "1 2\x17\x0b\x17\x19", "1 2", 3},
    edit_case{"a_kill_after_typing_starts_anew", "12 34\x17" "5\x17\x19", "12 5", 4},
    edit_case{"a_kill_after_a_move_starts_anew", "12 34\x17\x1b[D\x1b[C\x17\x19", "12 ", 3},
    edit_case{"ctrl_y_keeps_characters_whole", "añ\x15" "1\x19\x1b[D", "1añ", 2},
    edit_case{"stty_kill_kills_for_ctrl_y", "12 34\x18\x19\x19", "12 3412 34", 10, edit::changed, "C.UTF-8",
              x_kills},
    edit_case{"ctrl_u_kills_for_ctrl_y_when_stty_kill_is_another_key", "12\x15\x19", "12", 2, edit::changed,
              "C.UTF-8", x_kills},
    edit_case{"printable_stty_kill_kills_for_ctrl_y", "12@\x19", "12", 2, edit::changed, "C.UTF-8", at_kills},
    edit_case{"stty_word_erase_kills_for_ctrl_y", "1 23\x18\x18\x19", "1 23", 4, edit::changed, "C.UTF-8",
              x_word_erases},
    // Ctrl-_ takes the line back to what it was before the last change,
    // the cursor too: a run of typed characters is one change, and every
    // other key that changes the line is one of its own.
    edit_case{"undo_one_change_at_a_time", "12 34\x17" "5\x1f\x1f", "12 34", 5},
    edit_case{"undo_back_to_the_empty_line", "12 34\x17\x1f\x1f", "", 0},
    edit_case{"undo_with_nothing_left", "12\x1f\x1f", "", 0, edit::unchanged},
    edit_case{"undo_with_nothing_changed", "\x1f", "", 0, edit::unchanged},
    edit_case{"a_move_ends_a_run_of_typing", "12\x1b[D3\x1f", "12", 1},
    edit_case{"a_run_of_tabs_and_typing", "1\t2\t\x1f", "", 0},
    edit_case{"undo_puts_the_cursor_back", "12 34\x01\x0b\x1f", "12 34", 0},
    edit_case{"each_backspace_is_a_change", "123\x7f\x7f\x1f", "12", 2},
    edit_case{"each_delete_is_a_change", "123\x01\x1b[3~\x04\x1f", "23", 0},
    edit_case{"a_key_refused_is_no_change", "12\x01\x7f\x1b[D\x1f", "", 0},
    edit_case{"undo_takes_back_a_yank", "12\x15\x19\x19\x1f", "12", 2},
    edit_case{"undo_keeps_what_was_killed", "12\x15\x1f\x19", "1212", 4},
    edit_case{"a_kill_after_undo_starts_anew", "1 2\x17\x1f\x17\x19", "1 2", 3},
    edit_case{"typing_after_undo_is_a_change_of_its_own", "12\x1b[D3\x1f" "4\x1f", "12", 1},
    // Ctrl-X takes the key after it before any other meaning that key has:
    // Ctrl-X Ctrl-U undoes, though Ctrl-U is the terminal's kill.
    edit_case{"ctrl_x_ctrl_u_undoes", "12 34\x17\x18\x15", "12 34", 5},
    edit_case{"ctrl_x_ctrl_u_with_nothing_left", "\x18\x15", "", 0, edit::unchanged},
    edit_case{"ctrl_x_ctrl_u_when_ctrl_u_is_no_stty_kill", "12 34\x17\x18\x15", "12 34", 5, edit::changed,
              "C.UTF-8", at_kills},
    edit_case{"ctrl_x_then_another_key_does_nothing", "12\x18" "3", "12", 2, edit::unchanged},
    edit_case{"ctrl_x_then_enter_does_nothing", "12\x18\r", "12", 2, edit::unchanged},
    edit_case{"ctrl_x_then_stty_eof_does_nothing", "\x18\x04", "", 0, edit::unchanged},
    edit_case{"ctrl_x_takes_one_key_only", "12\x18" "34", "124", 3},
    edit_case{"ctrl_x_then_an_arrow_does_nothing", "12\x18\x1b[D", "12", 2, edit::unchanged},
    edit_case{"stty_erase_ctrl_x_is_no_prefix", "12\x18" "3", "13", 2, edit::changed, "C.UTF-8", x_erases},
    edit_case{"stty_kill_ctrl_x_is_no_prefix", "12\x18\x1f", "12", 2, edit::changed, "C.UTF-8", x_kills}),
    [](const ::testing::TestParamInfo<edit_case>& info) { return std::string(info.param.name); });
// clang-format on

class LineEditorRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ed = line_editor{};
        editor_start(ed);
    }
    // Types a line and ends it, as the dialogue would.
    void enter(const std::string& typed)
    {
        editor_start(ed);
        EXPECT_EQ(type(ed, typed + "\r"), edit::line_done);
        editor_remember(ed);
    }
    std::string line() const { return {ed.line, ed.len}; }
    static line_editor ed;
};
line_editor LineEditorRun::ed;

TEST_F(LineEditorRun, UpAndDownWalkThroughTheLinesEnteredEarlier)
{
    enter("3");
    enter("1 2 3");
    enter("1 2 3"); // the same line twice is remembered once
    enter("");      // an empty line not at all
    editor_start(ed);
    type(ed, "7");
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), "1 2 3");
    EXPECT_EQ(ed.cursor, 5U);
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), "3");
    EXPECT_EQ(type(ed, "\x1b[A"), edit::unchanged); // nothing earlier
    type(ed, "\x1b[B\x1b[B");
    EXPECT_EQ(line(), "7"); // back to what was being typed
    EXPECT_EQ(type(ed, "\x1b[B"), edit::unchanged);
}

// What was killed at one prompt can be yanked at the next: the kill
// buffer is the run's. The next prompt's first kill starts it anew.
TEST_F(LineEditorRun, WhatWasKilledAtOnePromptIsYankedAtTheNext)
{
    editor_start(ed);
    type(ed, "12 34\x17");
    EXPECT_EQ(type(ed, "\r"), edit::line_done);
    editor_remember(ed);
    editor_start(ed);
    EXPECT_EQ(type(ed, "\x19"), edit::changed);
    EXPECT_EQ(line(), "34");
    type(ed, "\x19\r");
    editor_remember(ed);
    editor_start(ed);
    type(ed, "5\x17\x19\x19");
    EXPECT_EQ(line(), "55");
}

// A yank that does not fit the line goes in not at all, and says so; one
// that just fits goes in whole.
TEST_F(LineEditorRun, AYankTooLongForTheLineIsRefused)
{
    type(ed, "12 34\x17" + std::string(line_capacity - 4, '1'));
    ASSERT_EQ(ed.len, line_capacity - 1);
    EXPECT_EQ(type(ed, "\x01\x19"), edit::full);
    EXPECT_EQ(ed.len, line_capacity - 1);
    EXPECT_EQ(ed.cursor, 0U);
    EXPECT_EQ(std::string(ed.line, 3), "12 ");
    EXPECT_EQ(type(ed, "\x1b[3~\x19"), edit::changed);
    EXPECT_EQ(ed.len, line_capacity);
    EXPECT_EQ(std::string(ed.line, 4), "342 ");
    EXPECT_EQ(ed.cursor, 2U);
}

// Kills joined up to a whole line at its capacity are all kept.
TEST_F(LineEditorRun, KillsJoinedUpToAFullLineAreKeptWhole)
{
    std::string full = std::string(line_capacity / 2, '1') + std::string(line_capacity / 2, '2');
    type(ed, full);
    ASSERT_EQ(ed.len, line_capacity);
    for (std::size_t i = 0; i < line_capacity / 2; ++i)
        type(ed, "\x1b[D");
    type(ed, "\x0b\x15");
    EXPECT_EQ(ed.len, 0U);
    EXPECT_EQ(type(ed, "\x19"), edit::changed);
    EXPECT_EQ(line(), full);
    EXPECT_EQ(type(ed, "\x19"), edit::full); // and once is all the line takes
}

// A line brought back from the history is a change that undo takes back,
// to the line that was being typed, and to where Up and Down had got to.
TEST_F(LineEditorRun, UndoTakesBackALineFromTheHistory)
{
    enter("25");
    enter("3");
    editor_start(ed);
    type(ed, "7\x1b[A\x1b[A");
    EXPECT_EQ(line(), "25");
    EXPECT_EQ(type(ed, "\x1f"), edit::changed);
    EXPECT_EQ(line(), "3");
    EXPECT_EQ(type(ed, "\x1f"), edit::changed);
    EXPECT_EQ(line(), "7");
    EXPECT_EQ(ed.cursor, 1U);
    EXPECT_EQ(type(ed, "\x1b[B"), edit::unchanged); // the line being typed again
    EXPECT_EQ(type(ed, "\x1b[A"), edit::changed);
    EXPECT_EQ(line(), "3");
    type(ed, "\x1f\x1f");
    EXPECT_EQ(line(), "");
    EXPECT_EQ(type(ed, "\x1f"), edit::unchanged);
}

// Undo goes back to the line as the prompt began it, and no further: what
// was done at the prompt before is not for this one to take back.
TEST_F(LineEditorRun, UndoStopsAtTheStartOfThePrompt)
{
    enter("12 34");
    editor_start(ed);
    EXPECT_EQ(type(ed, "\x1f"), edit::unchanged);
    EXPECT_EQ(line(), "");
    type(ed, "5\x18");
    EXPECT_EQ(type(ed, "\r"), edit::unchanged); // the Ctrl-X took it
    type(ed, "\x18");
    editor_start(ed); // the line over with a Ctrl-X still waiting for its key
    type(ed, "9\x15\x19");
    EXPECT_EQ(line(), "9"); // that Ctrl-U killed, and undid nothing
}

// The last changes only are kept: past the ring's capacity, the oldest go.
TEST_F(LineEditorRun, UndoKeepsTheLastChangesOnly)
{
    for (int changes :
         {undo_capacity - 1, undo_capacity, undo_capacity + 1, undo_capacity + 4, 3 * undo_capacity}) {
        SCOPED_TRACE(changes);
        editor_start(ed);
        std::vector<std::string> lines = {line()};
        for (int i = 0; i < changes; ++i) { // each one a change of its own: Home ends the run of typing
            type(ed, std::to_string(i % 10) + "\x01");
            lines.push_back(line());
        }
        int kept = changes < undo_capacity ? changes : undo_capacity;
        for (int i = 1; i <= kept; ++i) {
            EXPECT_EQ(type(ed, "\x1f"), edit::changed);
            EXPECT_EQ(line(), lines[static_cast<std::size_t>(changes - i)]);
        }
        EXPECT_EQ(type(ed, "\x1f"), edit::unchanged);
        EXPECT_EQ(line(), lines[static_cast<std::size_t>(changes - kept)]);
    }
}

// A line at its capacity is taken back whole.
TEST_F(LineEditorRun, UndoTakesBackAFullLine)
{
    std::string full(line_capacity, '1');
    full[line_capacity - 1] = '2';
    type(ed, full);
    type(ed, "\x1b[D\x15");
    EXPECT_EQ(line(), "2");
    EXPECT_EQ(type(ed, "\x1f"), edit::changed);
    EXPECT_EQ(line(), full);
    EXPECT_EQ(ed.cursor, line_capacity - 1);
    EXPECT_EQ(type(ed, "\x1f"), edit::changed);
    EXPECT_EQ(line(), "");
}

// Pasted text is one change, however many keys it comes as; a paste after
// typed keys, or typed keys after it, is a change of its own.
TEST_F(LineEditorRun, APasteIsOneChange)
{
    type(ed, "1 ");
    type(ed, "23 45", true);
    type(ed, "6");
    EXPECT_EQ(line(), "1 23 456");
    type(ed, "\x1f");
    EXPECT_EQ(line(), "1 23 45");
    type(ed, "\x1f");
    EXPECT_EQ(line(), "1 ");
    type(ed, "7", true);
    type(ed, "\x01");
    type(ed, "8", true);
    EXPECT_EQ(line(), "81 7");
    type(ed, "\x1f");
    EXPECT_EQ(line(), "1 7");
    EXPECT_EQ(ed.cursor, 0U);
}

// Ctrl-P and Ctrl-N walk the same lines as Up and Down, and mix with them.
TEST_F(LineEditorRun, CtrlPAndCtrlNAreUpAndDown)
{
    enter("3");
    enter("25"); // a length refused: still a line entered
    editor_start(ed);
    EXPECT_EQ(type(ed, "\x10"), edit::changed);
    EXPECT_EQ(line(), "25");
    EXPECT_EQ(ed.cursor, 2U);
    EXPECT_EQ(type(ed, "\x10"), edit::changed);
    EXPECT_EQ(line(), "3");
    EXPECT_EQ(type(ed, "\x10"), edit::unchanged); // nothing earlier
    EXPECT_EQ(type(ed, "\x1b[B"), edit::changed);
    EXPECT_EQ(line(), "25");
    EXPECT_EQ(type(ed, "\x0e"), edit::changed);
    EXPECT_EQ(line(), ""); // the empty line the prompt began with
    EXPECT_EQ(ed.cursor, 0U);
    EXPECT_EQ(type(ed, "\x0e"), edit::unchanged);
    EXPECT_EQ(type(ed, "\x1b[A"), edit::changed);
    EXPECT_EQ(line(), "25");
}

TEST_F(LineEditorRun, ALineThatBeginsThePreviousOneIsALineOfItsOwn)
{
    enter("12");
    enter("1"); // not the same line as "12", though it begins it
    editor_start(ed);
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), "1");
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), "12");
}

TEST_F(LineEditorRun, RemembersTheLastLinesOnly)
{
    for (int i = 0; i < history_capacity + 4; ++i)
        enter(std::to_string(i));
    editor_start(ed);
    for (int i = 0; i < history_capacity + 4; ++i)
        type(ed, "\x1b[A");
    EXPECT_EQ(line(), "4"); // 0 to 3 made room
}

TEST_F(LineEditorRun, ALineAtItsCapacityTakesNoMoreAndSaysSo)
{
    EXPECT_EQ(type(ed, std::string(line_capacity - 1, '1') + "é"), edit::full); // the last one would not fit
    EXPECT_EQ(ed.len, line_capacity - 1);
    EXPECT_EQ(type(ed, "2"), edit::changed);
    EXPECT_EQ(ed.len, line_capacity);
    EXPECT_EQ(type(ed, "3"), edit::full);
    EXPECT_EQ(type(ed, "\x01"
                       "4"),
              edit::full);
    EXPECT_EQ(ed.line[0], '1');
    EXPECT_FALSE(ed.overflowed); // typed keys past it are refused one by one
}

TEST_F(LineEditorRun, PastedTextPastTheCapacityOverflowsTheLine)
{
    EXPECT_EQ(type(ed, "1 " + std::string(line_capacity, '0') + "7", true), edit::unchanged);
    EXPECT_TRUE(ed.overflowed);
    EXPECT_EQ(type(ed, "\r", true), edit::line_done);
    editor_start(ed);
    EXPECT_FALSE(ed.overflowed);
}

// A pasted line too long for the editor is cut and refused: the cut line
// is no line the user entered, and Up must never bring it back.
TEST_F(LineEditorRun, AnOverflowedLineIsNeverRemembered)
{
    enter("25"); // a refused number is still a line entered
    editor_start(ed);
    std::string blanks(line_capacity - 4, ' ');
    EXPECT_EQ(type(ed, blanks + "32767\r", true), edit::line_done); // cut at "3276"
    EXPECT_TRUE(ed.overflowed);
    editor_remember(ed);
    editor_start(ed);
    EXPECT_FALSE(ed.overflowed);
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), "25");
    EXPECT_FALSE(ed.overflowed);
    EXPECT_EQ(type(ed, "\x1b[A"), edit::unchanged); // nothing else was remembered
    EXPECT_EQ(type(ed, "\r"), edit::line_done);
    EXPECT_FALSE(ed.overflowed);
}

// Pasted text that did not fit, with no line end yet, then keys typed: the
// line stays refused while anything of that text is left in it.
struct overflow_case {
    const char* name;
    std::string typed;
    bool overflowed;
    std::string line = ""; // when it is over: the line then
};

void PrintTo(const overflow_case& c, std::ostream* os)
{
    *os << c.name;
}

class Overflow : public LineEditorRun, public ::testing::WithParamInterface<overflow_case> {};

TEST_P(Overflow, LastsWhileTheTextThatDidNotFitIsInTheLine)
{
    const overflow_case& c = GetParam();
    enter("7");
    editor_start(ed);
    EXPECT_EQ(type(ed, "1 " + std::string(line_capacity, '0'), true), edit::unchanged);
    ASSERT_TRUE(ed.overflowed);
    type(ed, c.typed);
    EXPECT_EQ(ed.overflowed, c.overflowed);
    if (!c.overflowed)
        EXPECT_EQ(line(), c.line);
    if (c.typed.empty() || c.typed.back() != '\r')
        return;
    editor_remember(ed);
    editor_start(ed);
    type(ed, "\x1b[A");
    EXPECT_EQ(line(), c.overflowed ? "7" : c.line); // only a line that was not refused is remembered
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Overflow, ::testing::Values(
    overflow_case{"ctrl_u_kills_it_all", "\x15", false},
    overflow_case{"ctrl_u_then_a_number", "\x15" "5\r", false, "5"},
    overflow_case{"ctrl_u_before_its_last_byte", "\x1b[D\x15", true},
    overflow_case{"home_ctrl_k", "\x01\x0b" "6", false, "6"},
    overflow_case{"ctrl_w_leaves_its_first_number", "\x17", true},
    overflow_case{"ctrl_w_twice", "\x17\x17", false},
    overflow_case{"erased_to_its_first_byte", std::string(line_capacity - 1, '\x7f'), true},
    overflow_case{"erased_whole", std::string(line_capacity, '\x7f'), false},
    overflow_case{"up_shows_a_line_remembered", "\x1b[A", false, "7"},
    overflow_case{"up_then_enter", "\x1b[A\r", false, "7"},
    overflow_case{"down_to_it_again", "\x1b[A\x1b[B", true},
    overflow_case{"down_to_it_then_enter", "\x1b[A\x1b[B\r", true},
    // Killed, its text is still the text that did not fit, yanked back.
    overflow_case{"killed_and_yanked_back", "\x15\x19", true},
    overflow_case{"killed_and_yanked_back_then_enter", "\x15\x19\r", true},
    overflow_case{"yanked_after_a_number", "\x17\x01\x0b" "5\x19\r", true},
    overflow_case{"a_later_kill_takes_its_place", "\x15" "5 \x17\x19\r", false, "5 "},
    // Undone, the paste is gone; a kill of it undone brings it back.
    overflow_case{"paste_undone", "\x1f", false, ""},
    overflow_case{"paste_undone_then_a_number", "\x1f" "5\r", false, "5"},
    overflow_case{"ctrl_u_undone", "\x15\x1f", true},
    overflow_case{"ctrl_u_undone_then_enter", "\x15\x1f\r", true}),
    [](const ::testing::TestParamInfo<overflow_case>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(LineEditorRun, PastedTextIsTextOnly)
{
    // Ctrl-A in a paste moves nothing and stays in the line, as in a file.
    EXPECT_EQ(type(ed, std::string("1\t2 \x01") + "3\x1b[A", true), edit::changed);
    EXPECT_EQ(line(), "1 2 \x01"
                      "3\x1b[A");
    EXPECT_EQ(type(ed, "\n", true), edit::line_done);
}

// Pasted text after a Ctrl-X is text, as any other: the Ctrl-X is over.
TEST_F(LineEditorRun, PastedTextAfterCtrlXGoesIn)
{
    type(ed, "12\x18");
    EXPECT_EQ(type(ed,
                   "\x15"
                   "3",
                   true),
              edit::changed);
    EXPECT_EQ(line(), "12\x15"
                      "3");
    EXPECT_EQ(type(ed, "\x15"), edit::changed); // and a Ctrl-U typed then kills
    EXPECT_EQ(line(), "");
}

// Bytes put side by side by a change can make one character across the
// cursor: a byte that starts one pasted before the bytes that continue it,
// or what stood between them erased. The cursor goes to that character's
// end, where the line shows it, and never stands inside it.
struct joined_case {
    const char* name;
    std::vector<std::pair<std::string, bool>> keys; // each typed, or pasted
    std::string line;
    std::size_t cursor;
    const char* locale = "C.UTF-8";
};

void PrintTo(const joined_case& c, std::ostream* os)
{
    *os << c.name;
}

class Joined : public LineEditorRun, public ::testing::WithParamInterface<joined_case> {};

TEST_P(Joined, TheCursorGoesToTheEndOfTheCharacter)
{
    const joined_case& c = GetParam();
    testing::locale_guard locale(c.locale);
    ASSERT_TRUE(locale.ok());
    ed.utf8 = std::string(c.locale) == "C.UTF-8";
    for (const auto& [keys, pasted] : c.keys)
        type(ed, keys, pasted);
    EXPECT_EQ(line(), c.line);
    EXPECT_EQ(ed.cursor, c.cursor);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Joined, ::testing::Values(
    joined_case{"a_lead_pasted_before_its_continuation", {{"\xa9", true}, {"\x01", false}, {"\xc3", true}},
                "\xc3\xa9", 2},
    joined_case{"a_continuation_pasted_between", {{"\xe2\xac", true}, {"\x02", false}, {"\x82", true}},
                "\xe2\x82\xac", 3},
    joined_case{"delete_between", {{"\xe2" "5\x82\xac", true}, {"\x01\x1b[C\x1b[3~", false}}, "\xe2\x82\xac", 3},
    joined_case{"backspace_between", {{"\xe2" "5\x82\xac", true}, {"\x01\x1b[C\x1b[C\x7f", false}},
                "\xe2\x82\xac", 3},
    joined_case{"a_yank_that_ends_in_a_lead", {{"1\xe2\x82", true}, {"\x15", false}, {"\xac", true},
                {"\x01\x19", false}}, "1\xe2\x82\xac", 4},
    joined_case{"euc_jp", {{"\xa1", true}, {"\x01", false}, {"\xb0", true}}, "\xb0\xa1", 2, "C.EUC-JP"},
    joined_case{"nothing_joined", {{"\xa9", true}, {"\x01", false}, {"1", true}}, "1\xa9", 1}),
    [](const ::testing::TestParamInfo<joined_case>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(LineEditorRun, APastedCrLfEndsOneLine)
{
    EXPECT_EQ(type(ed, "5\r", true), edit::line_done);
    editor_start(ed);
    EXPECT_EQ(type(ed, "\n", true), edit::unchanged); // the rest of the CR LF
    EXPECT_EQ(type(ed, "\n", true), edit::line_done); // an empty line of its own
    editor_start(ed);
    EXPECT_EQ(type(ed, "\r\n", false), edit::line_done); // typed: Enter, then Enter
}

} // namespace
} // namespace vectores
