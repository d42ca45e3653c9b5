// Whether a paste is still coming, by the bytes read from the terminal in
// the pieces the reads made of them: each case is the pieces, and what the
// watch says after the last.
#include "console/paste_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vectores {
namespace {

struct watch_case {
    const char* name;
    std::vector<std::string> reads;
    int coming; // -1: none; else how many bytes of the end mark have come
};

void PrintTo(const watch_case& c, std::ostream* os)
{
    *os << c.name;
}

class PasteWatch : public ::testing::TestWithParam<watch_case> {};

TEST_P(PasteWatch, SaysWhetherAPasteIsStillComing)
{
    paste_watch w;
    for (const std::string& r : GetParam().reads)
        paste_watch_bytes(w, reinterpret_cast<const unsigned char*>(r.data()), r.size());
    EXPECT_EQ(paste_watch_coming(w), GetParam().coming);
}

const std::string text(40, 'x'); // long enough for the watch to skip it whole

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteWatch,
    ::testing::Values(watch_case{"nothing", {""}, -1}, watch_case{"typed_keys", {"12\r", "\x1b[D"}, -1},
                      watch_case{"open", {"\x1b[200~12"}, 0},
                      watch_case{"closed", {"\x1b[200~12\x1b[201~"}, -1},
                      watch_case{"end_mark_begun", {"\x1b[200~12\x1b[20"}, 4},
                      watch_case{"end_mark_all_but_its_tilde", {"\x1b[200~12\x1b[201"}, 5},
                      watch_case{"start_mark_split", {"\x1b[2", "00~", "5"}, 0},
                      watch_case{"end_mark_split", {"\x1b[200~5", "\x1b", "[201", "~"}, -1},
                      watch_case{"long_text_open", {"\x1b[200~" + text}, 0},
                      watch_case{"long_text_closed", {"\x1b[200~" + text + "\x1b[201~" + text}, -1},
                      watch_case{"long_text_then_end_begun", {"\x1b[200~" + text + "\x1b[2"}, 3},
                      watch_case{"escape_then_a_start_mark", {"\x1b\x1b[200~"}, 0},
                      watch_case{"start_mark_in_a_paste_is_text", {"\x1b[200~\x1b[200~7"}, 0},
                      watch_case{"bare_end_mark", {"\x1b[201~"}, -1},
                      // Esc, or a function key, is no paste: the end of a run does not wait for one.
                      watch_case{"lone_escape", {"\x1b"}, -1}, watch_case{"f9", {"\x1b[20~"}, -1},
                      watch_case{"start_mark_but_its_tilde", {"\x1b[200"}, 0}),
    [](const ::testing::TestParamInfo<watch_case>& info) { return std::string(info.param.name); });

TEST(PasteWatch, MatchesTheEndMarkAByteAtATime)
{
    const std::string bytes = "\x1b[2\x1b[201~";
    unsigned char part = 0;
    std::vector<int> parts;
    for (char c : bytes) {
        part = paste_end_mark_after(part, static_cast<unsigned char>(c));
        parts.push_back(part);
    }
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace vectores
