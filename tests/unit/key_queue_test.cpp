// The key queue's rules, without a terminal: each case is what the terminal
// sends and what the pauses and the line editor ask for, in turn, and what
// each request takes out of the queue or how long it asks to wait.
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vectores {
namespace {

// One step of a case:
//   'f'  the terminal sends `bytes`
//   'p'  a pause asks for its key; 'P' the same after the wait it asked for ran out
//   'n'  the editor asks for a key; 'N' the same after the wait ran out
//   'q'  what is left in the queue is `bytes`
//   'r'  the room for the terminal's next read is `bytes` long (a number)
//   'c'  a cut was said since the last 'c' ("cut") or not ("")
//   'x'  the queue is cleared
// A request expects the bytes it takes ("pasted:" first for a pasted key),
// or "wait:N" when it asks to wait N ms (-1: as long as it takes).
struct step {
    // A letter that the test's switch has no label for fails the case, so a new kind of step needs
    // a label there.
    char what;
    // Compared byte for byte. A hex escape takes in every hex digit after it, which is why a case
    // writes "\xc3" "5" as two literals: in "\xc35" the 5 would belong to the escape.
    std::string bytes;
};

// The steps run in order on one queue, opened afresh for the case. Requests change it too: a 'p'
// may cut a paste and a 'c' resets what it reports, so adding or moving a step can change the
// later answers.
struct queue_case {
    // Shown through PrintTo: the suite is instantiated with no name generator, so googletest
    // numbers its cases instead of naming them.
    const char* name;
    std::vector<step> steps;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// queue_case; without it a failure would show the struct as raw bytes.
void PrintTo(const queue_case& c, std::ostream* os)
{
    *os << c.name;
}

// Spells a wait as the steps write it, so that one string comparison covers both outcomes of a
// request: wait_ms 150 gives "wait:150", and -1 gives "wait:-1".
std::string wait_of(const queue_answer& a)
{
    return "wait:" + std::to_string(a.wait_ms);
}

class KeyQueue : public ::testing::TestWithParam<queue_case> {};

// A small store, for pastes past it: it keeps 64 bytes of pasted text.
// Behind it, bytes that no call may write.
constexpr std::size_t kept = 64, spare = least_spare, guard = 16;

TEST_P(KeyQueue, TakesEachKeyByItsRules)
{
    unsigned char store[kept + spare + guard];
    std::memset(store + kept + spare, 0xA5, guard);
    key_queue q;
    key_queue_open(q, store, kept + spare, spare, true);
    int n = 0;
    for (const step& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + " '" + s.what + "'");
        switch (s.what) {
        case 'f': {
            std::size_t room = 0;
            unsigned char* to = key_queue_room(q, room);
            ASSERT_LE(s.bytes.size(), room);
            s.bytes.copy(reinterpret_cast<char*>(to), s.bytes.size());
            key_queue_added(q, s.bytes.size());
            break;
        }
        case 'p':
        case 'P': {
            std::string before(reinterpret_cast<char*>(q.bytes), q.queued);
            queue_answer a = key_queue_pause(q, s.what == 'P');
            // The key was right in front of what is behind it now: bytes the
            // same request cut or dropped in front of the key move it.
            std::size_t behind = q.queued - a.taken_at;
            std::string got = a.ready ? before.substr(before.size() - behind - a.taken, a.taken) : wait_of(a);
            EXPECT_EQ(got, s.bytes);
            break;
        }
        case 'n':
        case 'N': {
            input_key key{};
            queue_answer a = key_queue_next(q, s.what == 'N', key);
            std::string got = wait_of(a);
            if (a.ready)
                got =
                    (key.pasted ? "pasted:" : "") + std::string(reinterpret_cast<char*>(key.bytes), key.len);
            EXPECT_EQ(got, s.bytes);
            break;
        }
        case 'q':
            EXPECT_EQ(std::string(reinterpret_cast<char*>(q.bytes), q.queued), s.bytes);
            break;
        case 'r': {
            std::size_t room = 0;
            key_queue_room(q, room);
            EXPECT_EQ(std::to_string(room), s.bytes);
            break;
        }
        case 'c':
            EXPECT_EQ(key_queue_was_cut(q) ? "cut" : "", s.bytes);
            break;
        case 'x':
            key_queue_clear(q);
            break;
        default:
            FAIL() << "no such step";
        }
        for (std::size_t i = kept + spare; i < sizeof store; ++i)
            ASSERT_EQ(store[i], 0xA5) << "written past the store";
    }
}

// The mark a terminal in bracketed paste mode sends ahead of pasted text. It is a std::string so
// that + can join it to the literals in the steps.
const std::string paste_on = "\x1b[200~";
// Its 6 bytes are held back from the room while a paste is being dropped, so the room reads 58
// both before and after it arrives.
const std::string paste_off = "\x1b[201~";

// Builds pastes of a known size: with the start mark, 29 times "1\r" is exactly the 64 bytes kept,
// while 40 times is 86 and gets cut back to those 29. An n of 0 gives an empty string.
std::string times(const std::string& text, std::size_t n)
{
    std::string all;
    while (n-- > 0)
        all += text;
    return all;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, KeyQueue, ::testing::Values(
    // The pauses.
    queue_case{"pause_takes_the_first_key", {{'f', "x5\n"}, {'p', "x"}, {'q', "5\n"}}},
    queue_case{"pause_waits_for_a_key", {{'p', "wait:-1"}, {'f', "k"}, {'p', "k"}}},
    queue_case{"pause_skips_pasted_text", {{'f', paste_on + "12" + paste_off + "x"}, {'p', "x"},
                                           {'q', paste_on + "12" + paste_off}}},
    queue_case{"pause_waits_for_the_end_of_a_paste", {{'f', paste_on + "12"}, {'p', "wait:1000"},
                                                      {'f', paste_off + "y"}, {'p', "y"}}},
    queue_case{"paste_with_no_end_mark_ends_after_a_quiet_second",
               {{'f', paste_on + "12"}, {'p', "wait:1000"}, {'P', "wait:-1"}, {'f', "y"}, {'p', "y"},
                {'q', paste_on + "12" + paste_off}}},
    queue_case{"pause_inside_a_paste_the_editor_began", {{'f', paste_on + "1"}, {'n', "pasted:1"},
                                                         {'f', "2" + paste_off + "z"}, {'p', "z"},
                                                         {'q', "2" + paste_off}}},
    // Pasted text past what the store keeps, at a pause.
    queue_case{"paste_past_the_store_is_cut_at_its_last_line_end",
               {{'f', paste_on + "1 2\r3 4\r" + std::string(70, '5')}, {'p', "wait:1000"}, {'c', "cut"},
                {'q', paste_on + "1 2\r3 4\r"}, {'f', "66"}, {'q', paste_on + "1 2\r3 4\r"},
                {'f', "6\x1b[20"}, {'p', "wait:1000"}, {'f', "1~k"}, {'p', "k"},
                {'q', paste_on + "1 2\r3 4\r" + paste_off}, {'c', ""}}},
    queue_case{"a_line_end_past_what_is_kept_is_no_place_to_cut",
               {{'f', paste_on + "1\r" + std::string(60, '2') + "\r33"}, {'p', "wait:1000"},
                {'q', paste_on + "1\r"}, {'f', paste_off + "k"}, {'p', "k"}, {'q', paste_on + "1\r" + paste_off}}},
    queue_case{"a_paste_with_no_line_end_kept_goes_whole",
               {{'f', paste_on + "12" + paste_off + paste_on + std::string(60, '7')}, {'p', "wait:1000"},
                {'c', "cut"}, {'q', paste_on + "12" + paste_off}, {'f', "77" + paste_off + "k"}, {'p', "k"},
                {'q', paste_on + "12" + paste_off}}},
    queue_case{"a_store_filled_to_the_brim_is_cut_with_room_for_the_end",
               {{'r', "128"}, {'f', paste_on + times("1\r", 61)}, {'r', "0"}, {'p', "wait:1000"},
                {'q', paste_on + times("1\r", 29)}, {'r', "58"}, {'f', std::string(58, '1')}, {'r', "58"},
                {'f', paste_off}, {'p', "wait:-1"}, {'r', "58"}, {'f', "z"}, {'p', "z"},
                {'q', paste_on + times("1\r", 29) + paste_off}}},
    queue_case{"a_paste_that_ends_in_the_read_that_fills_the_store_is_cut",
               {{'f', paste_on + times("1\r", 58) + paste_off}, {'p', "wait:-1"}, {'c', "cut"},
                {'q', paste_on + times("1\r", 29) + paste_off}, {'r', "58"}, {'f', "k"}, {'p', "k"}}},
    queue_case{"a_paste_with_no_line_end_that_fills_the_store_goes_whole",
               {{'f', paste_on + std::string(116, '1') + paste_off}, {'p', "wait:-1"}, {'c', "cut"}, {'q', ""},
                {'r', "128"}, {'f', "k"}, {'p', "k"}}},
    queue_case{"part_of_an_end_mark_at_the_brim_is_not_cut_away",
               {{'f', paste_on + times("1\r", 58) + "\x1b[20"}, {'p', "wait:1000"}, {'f', "1~k"}, {'p', "k"},
                {'q', paste_on + times("1\r", 29) + paste_off}}},
    queue_case{"an_end_mark_split_across_reads_of_the_drop",
               {{'f', paste_on + times("1\r", 40)}, {'p', "wait:1000"}, {'f', "\x1b"}, {'f', "["},
                {'f', "2"}, {'f', "0"}, {'f', "1"}, {'p', "wait:1000"}, {'f', "~"}, {'p', "wait:-1"},
                {'f', "k"}, {'p', "k"}}},
    queue_case{"a_drop_that_nothing_ends_ends_after_a_quiet_second",
               {{'f', paste_on + times("1\r", 40)}, {'p', "wait:1000"}, {'f', "99"}, {'P', "wait:-1"},
                {'f', "k"}, {'p', "k"}, {'q', paste_on + times("1\r", 29) + paste_off}}},
    queue_case{"a_cleared_queue_drops_nothing_more",
               {{'f', paste_on + times("1\r", 40)}, {'p', "wait:1000"}, {'x', ""}, {'f', "k"}, {'q', "k"}}},
    queue_case{"each_paste_cut_is_said_once",
               {{'f', paste_on + times("1\r", 40)}, {'p', "wait:1000"}, {'c', "cut"}, {'f', paste_off + "k"},
                {'p', "k"}, {'c', ""}, {'f', paste_on + std::string(50, '3')}, {'p', "wait:1000"}, {'c', "cut"},
                {'p', "wait:1000"}, {'c', ""}}},
    queue_case{"a_cut_after_the_editor_took_the_start_mark",
               {{'f', paste_on + "9\r"}, {'n', "pasted:9"}, {'n', "pasted:\r"}, {'f', times("1\r", 40)},
                {'p', "wait:1000"}, {'q', times("1\r", 32)}, {'f', "1\r" + paste_off + "k"}, {'p', "k"},
                {'n', "pasted:1"}, {'q', "\r" + times("1\r", 31) + paste_off}}},
    // A pause told on its first request that a wait ran out, with a paste
    // the editor opened filling the store: no caller does so, but the rules
    // hold for any order of calls. The paste is cut first, and its end mark
    // goes behind the cut, within the store.
    queue_case{"a_wait_said_to_a_pause_first_cuts_a_paste_that_fills_the_store",
               {{'f', paste_on + "1\r"}, {'n', "pasted:1"}, {'n', "pasted:\r"}, {'r', "128"},
                {'f', times("2\r", 64)}, {'P', "wait:-1"}, {'c', "cut"}, {'q', times("2\r", 32) + paste_off},
                {'r', "58"}, {'f', "k"}, {'p', "k"}}},
    // A paste that stalls: a wait ends it, and its rest comes later, typed,
    // with an end mark that no start mark opened. At a pause, what of that
    // rest is still queued goes with the bare mark, and neither is a key;
    // what was read before the mark stays as it was taken.
    queue_case{"rest_of_a_paste_a_wait_ended_is_no_pause_key",
               {{'f', paste_on + "1 2\r3"}, {'p', "wait:1000"}, {'P', "wait:-1"}, {'f', " 4\r" + paste_off + "k"},
                {'p', "k"}, {'q', paste_on + "1 2\r3" + paste_off}}},
    queue_case{"rest_of_a_paste_read_before_its_end_mark_stays_as_taken",
               {{'f', paste_on + "1"}, {'n', "pasted:1"}, {'n', "wait:1000"}, {'N', "wait:-1"},
                {'f', " 2\r3 4\r" + paste_off + "k"}, {'n', " "}, {'n', "2"}, {'n', "\r"}, {'p', "k"},
                {'q', ""}}},
    queue_case{"bare_end_mark_is_no_pause_key", {{'f', paste_off + "k"}, {'p', "k"}, {'q', ""}}},
    queue_case{"bare_end_mark_behind_a_paste_of_its_own_is_no_pause_key",
               {{'f', "x" + paste_on + "5" + paste_off + paste_off + "k"}, {'p', "x"}, {'p', "k"},
                {'q', paste_on + "5" + paste_off}}},
    queue_case{"bare_end_mark_at_a_prompt_is_dropped",
               {{'f', paste_on + "1"}, {'n', "pasted:1"}, {'n', "wait:1000"}, {'N', "wait:-1"},
                {'f', "2" + paste_off + "3"}, {'n', "2"}, {'n', "3"}, {'q', ""}}},
    // Marks split across reads by a slow link.
    queue_case{"start_mark_split_after_its_escape",
               {{'f', "\x1b"}, {'p', "wait:150"}, {'f', "[200~3 4\r"}, {'p', "wait:1000"}, {'f', paste_off + "k"},
                {'p', "k"}, {'q', paste_on + "3 4\r" + paste_off}}},
    queue_case{"start_mark_split_inside_it", {{'f', "\x1b[2"}, {'p', "wait:1000"}, {'f', "00~5" + paste_off + "k"},
                                              {'p', "k"}}},
    queue_case{"end_mark_split_inside_it_at_a_pause",
               {{'f', paste_on + "3 4\r\x1b[20"}, {'p', "wait:1000"}, {'f', "1~k"}, {'p', "k"}}},
    queue_case{"start_mark_split_for_the_editor", {{'f', "\x1b"}, {'n', "wait:150"}, {'f', "[200~5"},
                                                   {'n', "pasted:5"}, {'f', "\x1b[2"}, {'n', "wait:1000"},
                                                   {'f', "01~"}, {'n', "wait:-1"}, {'f', "6"}, {'n', "6"}}},
    // An ESC (or Alt-Shift-O) right before a paste is a key of its own,
    // in the same read or within its wait: the start mark is no part of it.
    queue_case{"escape_right_before_a_paste_at_a_pause",
               {{'f', "\x1b" + paste_on + "\x03 \x15" + paste_off + "k"}, {'p', "\x1b"}, {'p', "k"},
                {'q', paste_on + "\x03 \x15" + paste_off}}},
    queue_case{"escape_then_a_paste_within_its_wait_at_a_pause",
               {{'f', "\x1b"}, {'p', "wait:150"}, {'f', paste_on + "12" + paste_off + "k"}, {'p', "\x1b"},
                {'p', "k"}}},
    queue_case{"alt_shift_o_right_before_a_paste_at_a_pause",
               {{'f', "\x1bO" + paste_on + "3" + paste_off + "k"}, {'p', "\x1bO"}, {'p', "k"}}},
    queue_case{"escape_right_before_a_paste_for_the_editor",
               {{'f', "\x1b" + paste_on + "\x03" + paste_off}, {'n', "\x1b"}, {'n', "pasted:\x03"}, {'q', ""}}},
    queue_case{"alt_shift_o_then_a_paste_within_its_wait_for_the_editor",
               {{'f', "\x1bO"}, {'n', "wait:200"}, {'f', paste_on + "\x17" + paste_off}, {'n', "\x1bO"},
                {'n', "pasted:\x17"}, {'q', ""}}},
    // A start mark split past its wait after ESC [ 2: text, its ESC a key
    // alone (as if split right after it), and the rest of the paste typed.
    queue_case{"start_mark_split_past_its_wait_for_the_editor",
               {{'f', "\x1b[20"}, {'n', "wait:1000"}, {'N', "\x1b"}, {'n', "["}, {'n', "2"}, {'n', "0"},
                {'n', "wait:-1"}, {'f', "0~2\r" + paste_off}, {'n', "0"}, {'n', "~"}, {'n', "2"}, {'n', "\r"},
                {'n', "wait:-1"}, {'q', ""}}},
    queue_case{"start_mark_split_past_its_wait_at_a_pause",
               {{'f', "\x1b[2"}, {'p', "wait:1000"}, {'P', "\x1b"}, {'q', "[2"}}},
    queue_case{"pause_takes_an_arrow_whole", {{'f', "\x1b[Dx"}, {'p', "\x1b[D"}, {'q', "x"}}},
    queue_case{"lone_escape_waits_then_is_a_key", {{'f', "\x1b"}, {'p', "wait:150"}, {'P', "\x1b"}, {'q', ""}}},
    queue_case{"arrow_split_in_two_reads", {{'f', "\x1b["}, {'p', "wait:1000"}, {'f', "A"}, {'p', "\x1b[A"}}},
    queue_case{"utf8_character_waits_for_its_tail", {{'f', "\xc3"}, {'p', "wait:200"}, {'f', "\xb1"},
                                                     {'p', "ñ"}}},
    queue_case{"utf8_cut_short_leaves_the_digit", {{'f', "\xc3" "5"}, {'p', "\xc3"}, {'q', "5"}}},
    // The line editor.
    queue_case{"next_takes_one_key_and_no_more", {{'f', "1\r2"}, {'n', "1"}, {'n', "\r"}, {'q', "2"}}},
    queue_case{"next_waits_for_a_key", {{'n', "wait:-1"}}},
    queue_case{"next_takes_the_marks_with_the_text", {{'f', paste_on + "3" + paste_off + "4"}, {'n', "pasted:3"},
                                                      {'n', "4"}, {'q', ""}}},
    queue_case{"next_takes_a_pasted_sequence_as_text", {{'f', paste_on + "\x1b[A5" + paste_off}, {'n', "pasted:\x1b"},
                                                        {'n', "pasted:["}, {'n', "pasted:A"}, {'n', "pasted:5"},
                                                        {'q', ""}}},
    queue_case{"pasted_escape_swallows_nothing", {{'f', paste_on + "7\x1b[12 13\r" + paste_off}, {'n', "pasted:7"},
                                                  {'n', "pasted:\x1b"}, {'n', "pasted:["}, {'n', "pasted:1"},
                                                  {'n', "pasted:2"}, {'n', "pasted: "}, {'n', "pasted:1"},
                                                  {'n', "pasted:3"}, {'n', "pasted:\r"}, {'q', ""}}},
    queue_case{"next_takes_the_end_mark_with_the_last_character", {{'f', paste_on + "7" + paste_off}, {'n', "pasted:7"},
                                                                   {'q', ""}}},
    queue_case{"next_waits_a_quiet_second_inside_a_paste", {{'f', paste_on + "7"}, {'n', "pasted:7"},
                                                            {'n', "wait:1000"}, {'N', "wait:-1"}, {'f', "8"},
                                                            {'n', "8"}}},
    queue_case{"pasted_utf8_character_waits_for_its_tail", {{'f', paste_on + "\xc3"}, {'n', "wait:1000"},
                                                            {'f', "\xb1" + paste_off}, {'n', "pasted:ñ"}}},
    queue_case{"part_of_an_end_mark_waits_for_the_rest", {{'f', paste_on + "\x1b[20"}, {'n', "wait:1000"},
                                                          {'f', "1~9"}, {'n', "9"}}},
    queue_case{"part_of_an_end_mark_that_stops_is_text", {{'f', paste_on + "\x1b[2"}, {'n', "wait:1000"},
                                                          {'N', "pasted:\x1b"}}},
    // An end mark split past its wait: the paste ends at the gap, and what
    // comes after it is typed, the rest of the mark too.
    queue_case{"an_end_mark_split_past_its_wait_ends_the_paste_there",
               {{'f', paste_on + "2\x1b[20"}, {'n', "pasted:2"}, {'n', "wait:1000"}, {'N', "pasted:\x1b"},
                {'n', "pasted:["}, {'n', "pasted:2"}, {'n', "pasted:0"}, {'n', "wait:-1"}, {'f', "1~\x04"},
                {'n', "1"}, {'n', "~"}, {'n', "\x04"}, {'q', ""}}},
    queue_case{"a_character_cut_short_past_its_wait_ends_the_paste_there",
               {{'f', paste_on + "\xc3"}, {'n', "wait:1000"}, {'N', "pasted:\xc3"}, {'n', "wait:-1"},
                {'f', "\xb1"}, {'n', "\xb1"}}},
    queue_case{"an_end_mark_split_past_its_wait_at_a_pause",
               {{'f', paste_on + "3\x1b[20"}, {'p', "wait:1000"}, {'P', "wait:-1"}, {'f', "1~k"}, {'p', "1"},
                {'q', paste_on + "3\x1b[20" + paste_off + "~k"}}},
    queue_case{"next_after_the_wait_ran_out", {{'f', "\x1b"}, {'n', "wait:150"}, {'N', "\x1b"}, {'q', ""}}},
    // A lone ESC in the editor is a key of its own once its wait ran out:
    // the digit typed after it is a key too, not Alt with it.
    queue_case{"escape_then_a_digit_after_the_wait_ran_out",
               {{'f', "12\x1b"}, {'n', "1"}, {'n', "2"}, {'n', "wait:150"}, {'N', "\x1b"}, {'n', "wait:-1"},
                {'f', "3"}, {'n', "3"}}},
    queue_case{"escape_then_a_digit_within_its_wait_is_alt", {{'f', "\x1b"}, {'n', "wait:150"}, {'f', "3"},
                                                              {'n', "\x1b" "3"}}},
    queue_case{"next_waits_again_for_the_key_after_a_mark", {{'f', "\x1b[20"}, {'n', "wait:1000"},
                                                             {'f', "0~" + paste_off + "6"}, {'n', "6"}}},
    queue_case{"utf8_cut_short_then_a_digit_for_the_editor", {{'f', "\xc3" "7"}, {'n', "\xc3"}, {'n', "7"}}}));
// clang-format on

} // namespace
} // namespace vectores
