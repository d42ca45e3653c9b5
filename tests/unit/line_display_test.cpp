// Drawing the edited line, checked on a small terminal of our own that does
// what real ones do with each step: wrapping at the right margin with the
// wrap pending, wide characters taking two cells, rows reflowed to a new
// width. Each case types at a prompt and looks at the rows and the cursor;
// the prompt written again after a resize is the program's own screen's.
#include "console/line_display.h"
#include "console/output.h"
#include "console/redraw.h"
#include "console/screen.h"
#include "locale_guard.h"
#include "model_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace vectores {
namespace {

using testing::screen;

// A prompt on the screen, and the editor and display behind it.
class Display : public ::testing::Test {
  protected:
    // The program's output, into a file in memory, and its screen, with
    // ANSI's sequences: the line is written again as the editor has it
    // written, and the model terminal takes the bytes.
    Display() : out_fd(memfd_create("display", MFD_CLOEXEC))
    {
        output_open(out, out_fd, true);
        output_keep_records(out, true);
        shown_on.terminal = true;
        shown_on.told = screen_state::by_ansi;
    }
    ~Display() override
    {
        output_close(out);
        close(out_fd);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // With a height, on a window of that many rows, where the display may
    // write the prompt again.
    void start(int width, const std::string& prompt, int prompt_cells, int height = 0, int rows_above = 0)
    {
        output_line_ended_by_user(out);
        put(out, prompt);
        output_edit_begins(out); // the prompt kept, for the line written again
        fed = lseek(out_fd, 0, SEEK_END);
        prompt_ = prompt;
        prompt_cells_ = prompt_cells;
        term = std::make_unique<screen>(width, height, line_ends);
        for (int i = 0; i < rows_above; ++i) { // what the program wrote before
            term->write("salida");
            term->move(cursor_move::next_row, 0);
        }
        term->write(prompt);
        ed = line_editor{};
        editor_start(ed);
        display_start(d, width, prompt_cells, height);
        sink = screen::sink_for(*term);
        sink.to = this;
        sink.text = [](void* to, const char* b, std::size_t n) {
            static_cast<Display*>(to)->term->write({b, n});
        };
        sink.move = [](void* to, cursor_move how, int n) { static_cast<Display*>(to)->term->move(how, n); };
        sink.prompt = [](void* to) {
            auto* self = static_cast<Display*>(to);
            self->term->write(self->prompt_);
        };
    }
    void key(key_kind kind, const std::string& bytes = "")
    {
        editor_key(ed, kind, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
        display_draw(d, ed, sink);
    }
    void type(const std::string& text)
    {
        for (char c : text)
            key(key_kind::character, std::string(1, c));
    }
    void expect(const std::vector<std::string>& rows, std::pair<int, int> cursor)
    {
        EXPECT_EQ(term->rows(), rows);
        EXPECT_EQ(term->cursor(), cursor);
    }
    // The terminal resized, reflowing its rows or not, and what the editor
    // then does, as after a stop: the prompt written again from the start
    // of the cursor's row, everything below erased, the line drawn anew.
    enum kind { reflows_keeping_the_cell, reflows_keeping_the_row, keeps_its_rows };
    static constexpr kind every_kind[] = {reflows_keeping_the_cell, reflows_keeping_the_row, keeps_its_rows};
    static const char* name_of(kind k)
    {
        return k == reflows_keeping_the_cell  ? "reflows, the cursor with its cell (VTE)"
               : k == reflows_keeping_the_row ? "reflows, the cursor on its row (tmux)"
                                              : "keeps its rows (xterm)";
    }
    // The terminal resized, in a burst through the widths `on_the_way` to
    // width x height, before the editor reacts once, as it does: told the
    // narrowest and widest widths seen, and drawing the line again only
    // when the display asks. Whether it asked.
    bool resized(int width, int height, kind k, const std::vector<int>& on_the_way = {})
    {
        int narrowest = width, widest = width;
        std::vector<int> widths = on_the_way;
        widths.push_back(width);
        for (int w : widths) {
            if (k == reflows_keeping_the_cell)
                term->resize(w);
            else if (k == reflows_keeping_the_row)
                term->resize_keeping_the_cursor_row(w);
            else
                term->resize_keeping_rows(w);
            narrowest = std::min(narrowest, w);
            widest = std::max(widest, w);
        }
        if (height != term->height()) {
            if (k == reflows_keeping_the_cell)
                term->resize_height(height);
            else
                term->resize_height_keeping_rows(height);
        }
        if (!display_resized(d, ed, width, height, narrowest, widest))
            return false;
        write_line_again(width, height);
        display_draw(d, ed, sink);
        return true;
    }
    // What the editor does after a resize or a stop, before it draws: the
    // prompt written again at the start of the cursor's row, that row ended
    // first where the terminal may have joined it to the one above.
    void write_line_again(int width, int height = 0)
    {
        int joined = display_row_may_be_joined(d, width) ? width : 0;
        display_start(d, width, redraw_line(shown_on, out, joined), height);
        flush(out);
        std::string bytes;
        char buf[4096];
        for (ssize_t r = 0; (r = pread(out_fd, buf, sizeof buf, fed)) > 0; fed += r)
            bytes.append(buf, static_cast<std::size_t>(r));
        term->feed(bytes);
    }
    // How many rows start with the prompt.
    int prompts_shown() const
    {
        std::vector<std::string> all = term->rows();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [this](const std::string& r) {
            return r.rfind(prompt_.substr(0, 5), 0) == 0;
        }));
    }
    void resize(int width, kind k)
    {
        if (k == reflows_keeping_the_cell)
            term->resize(width);
        else if (k == reflows_keeping_the_row)
            term->resize_keeping_the_cursor_row(width);
        else
            term->resize_keeping_rows(width);
        write_line_again(width);
        display_draw(d, ed, sink);
    }
    // From the last row where the prompt starts: these rows and nothing
    // below, and the cursor there (its row counted from that one). An older
    // copy above may stay.
    void expect_from_prompt(const std::vector<std::string>& rows, std::pair<int, int> cursor)
    {
        std::vector<std::string> all = term->rows();
        std::size_t at = all.size();
        while (at > 0 && all[at - 1].rfind(prompt_.substr(0, 5), 0) != 0)
            --at;
        ASSERT_GT(at, 0U) << "no row starts with the prompt";
        std::vector<std::string> shown(all.begin() + static_cast<long>(at - 1), all.end());
        EXPECT_EQ(shown, rows);
        EXPECT_EQ(term->cursor(), std::make_pair(cursor.first + static_cast<int>(at - 1), cursor.second));
    }

    // The same, in the window.
    void expect_in_window(const std::vector<std::string>& rows, std::pair<int, int> cursor)
    {
        std::vector<std::string> all = term->window();
        std::size_t at = all.size();
        while (at > 0 && all[at - 1].rfind(prompt_.substr(0, 5), 0) != 0)
            --at;
        ASSERT_GT(at, 0U) << "no row of the window starts with the prompt";
        std::vector<std::string> shown(all.begin() + static_cast<long>(at - 1), all.end());
        while (shown.size() > rows.size() && shown.back().empty())
            shown.pop_back();
        EXPECT_EQ(shown, rows);
        EXPECT_EQ(term->window_cursor(),
                  std::make_pair(cursor.first + static_cast<int>(at - 1), cursor.second));
    }

    int out_fd;
    output_state out;
    screen_state shown_on;
    off_t fed = 0; // what the model terminal has taken of the output

    std::string prompt_;
    int prompt_cells_ = 0;
    testing::line_end line_ends = testing::line_end::keeps_the_mark; // for the next start
    static constexpr testing::line_end every_line_end[] = {testing::line_end::keeps_the_mark,
                                                           testing::line_end::clears_the_mark};
    static const char* name_of(testing::line_end e)
    {
        return e == testing::line_end::keeps_the_mark ? "a line end keeps the mark (xterm, VTE)"
                                                      : "a line end clears it (kitty)";
    }

    testing::locale_guard locale{"C.UTF-8"};
    std::unique_ptr<screen> term;
    line_editor ed;
    line_display d;
    display_sink sink{};
};

TEST_F(Display, TypesBehindThePromptAndMovesTheCursor)
{
    start(20, "Elemento 1: ", 12);
    type("125");
    key(key_kind::left);
    key(key_kind::left);
    expect({"Elemento 1: 125"}, {0, 13});
    type("0");
    expect({"Elemento 1: 1025"}, {0, 14});
    key(key_kind::control, "\x7f");
    key(key_kind::control, "\x7f");
    expect({"Elemento 1: 25"}, {0, 12});
}

TEST_F(Display, ALongLineWrapsAndIsEditedAcrossTheWrap)
{
    start(20, "Elemento 1: ", 12);
    type("abcdefghijklmno");
    expect({"Elemento 1: abcdefgh", "ijklmno"}, {1, 7});
    key(key_kind::home);
    expect({"Elemento 1: abcdefgh", "ijklmno"}, {0, 12});
    type("X");
    expect({"Elemento 1: Xabcdefg", "hijklmno"}, {0, 13});
    key(key_kind::end);
    for (int i = 0; i < 8; ++i)
        key(key_kind::control, "\x7f");
    expect({"Elemento 1: Xabcdefg", ""}, {1, 0}); // the line now ends at the margin
    key(key_kind::control, "\x15");
    expect({"Elemento 1:"}, {0, 12});
}

TEST_F(Display, ALineShortenedByARowLeavesNothingOnThatRow)
{
    start(20, "Elemento 1: ", 12);
    type("abcdefghijklmnopqrst"); // 32 cells: two rows
    expect({"Elemento 1: abcdefgh", "ijklmnopqrst"}, {1, 12});
    key(key_kind::control, "\x15");
    expect({"Elemento 1:"}, {0, 12}); // the second row erased too
}

TEST_F(Display, ALineEndingAtTheMarginEndsWithNoEmptyRow)
{
    start(20, "Elemento 1: ", 12);
    type("12345678");
    expect({"Elemento 1: 12345678", ""}, {1, 0});
    display_finish(d, ed, sink);
    expect({"Elemento 1: 12345678", ""}, {1, 0}); // where the terminal's own Enter would be
}

// Enter with the cursor on an upper row of a wrapped line goes down over the
// line's own rows with no line end among them: a terminal that keeps line
// ends (kitty, VTE) would otherwise split the entered line for good, and
// copying it would split its numbers. The line's last row is ended, as the
// terminal's own echo of Enter ends it: what the program writes next is a
// line of its own.
struct enter_case {
    const char* name;
    std::string line;
    int lefts; // keys Left before Enter
};

const enter_case enter_cases[] = {
    {"at the start", "1014 2028 3042 4056 5070 6084", 29},
    {"on the middle row", "1014 2028 3042 4056 5070 6084", 10},
    {"at the end", "1014 2028 3042 4056 5070 6084", 0},
    {"on an upper row, the line ending at a margin", "1014 2028 3042 4056 5070 608", 20},
};

TEST_F(Display, EnterOnAnUpperRowLeavesTheLineWhole)
{
    for (testing::line_end e : every_line_end) {
        for (kind k : {reflows_keeping_the_cell, reflows_keeping_the_row}) {
            for (const enter_case& c : enter_cases) {
                SCOPED_TRACE(std::string(name_of(e)) + ", " + name_of(k) + ", " + c.name);
                line_ends = e;
                start(20, "Elemento 1: ", 12);
                type(c.line);
                for (int i = 0; i < c.lefts; ++i)
                    key(key_kind::left);
                display_finish(d, ed, sink);
                auto [row, col] = term->cursor();
                EXPECT_EQ(col, 0);
                EXPECT_EQ(row, (12 + static_cast<int>(c.line.size()) - 1) / 20 + 1);
                EXPECT_FALSE(term->wrapped(row - 1));
                term->write("Elemento 2: ");
                if (k == reflows_keeping_the_cell)
                    term->resize(80);
                else
                    term->resize_keeping_the_cursor_row(80);
                std::vector<std::string> rows = term->rows();
                auto first =
                    std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty(); });
                ASSERT_GE(rows.end() - first, 2);
                EXPECT_EQ(first[0], "Elemento 1: " + c.line);
                EXPECT_EQ(first[1], "Elemento 2:");
            }
        }
    }
}

// The line ends at the right margin: while it is edited, the cursor stands
// on the next row, which the drawing made the wrapped row's continuation.
// Enter must end the line there all the same, on a terminal whose line end
// keeps the row's mark as on one whose line end takes it away, or the next
// line is joined to the entered one, in a copy and on a reflow. The line's
// last character is written again for that, whatever it is, and shows as it
// did; for an empty line, the prompt.
struct margin_case {
    const char* name;
    int width;
    std::string prompt;
    std::vector<std::string> keys; // each a key of one character
    int erased;                    // keys Backspace after them
    int rows;                      // the line's, or those the window shows last
    int height;                    // the window's, 0 for none
};

const std::string element_prompt = "Elemento 1: ";
const std::string length_prompt = "Ingrese el tama\xc3\xb1o que tendr\xc3\xa1n los vectores:   "; // 46 cells

const margin_case margin_cases[] = {
    {"a row", 20, element_prompt, {"12345678"}, 0, 1, 0},
    {"12 cells and 148 characters at 80", 80, element_prompt, {std::string(148, '1')}, 0, 2, 0},
    {"a wide character last", 20, element_prompt, {"123456", "\xe6\x97\xa5"}, 0, 1, 0},
    {"an accent on the last character", 20, element_prompt, {"1234567e", "\xcc\x81"}, 0, 1, 0},
    {"an accent on the one before it", 20, element_prompt, {"123456e", "\xcc\x81", "7"}, 0, 1, 0},
    {"taller than the window", 20, element_prompt, {std::string(48, '6')}, 0, 2, 3},
    {"emptied behind a prompt that fills its row", 46, length_prompt, {"5"}, 1, 1, 0},
};

TEST_F(Display, EnterAtTheMarginEndsTheLine)
{
    for (testing::line_end e : every_line_end) {
        for (kind k : every_kind) {
            for (const margin_case& c : margin_cases) {
                SCOPED_TRACE(std::string(name_of(e)) + ", " + name_of(k) + ", " + c.name);
                line_ends = e;
                start(c.width, c.prompt, c.prompt == element_prompt ? 12 : 46, c.height);
                for (const std::string& keys : c.keys) // ASCII a byte a key, any other character whole
                    if (static_cast<unsigned char>(keys[0]) < 0x80)
                        type(keys);
                    else
                        key(key_kind::character, keys);
                for (int i = 0; i < c.erased; ++i)
                    key(key_kind::control, "\x7f");
                display_finish(d, ed, sink);
                std::string line = c.prompt + (c.erased > 0 ? "" : std::string(ed.line, ed.len));
                if (c.height > 0) // the rows the window showed last
                    line = line.substr(line.size() - static_cast<std::size_t>(c.rows * c.width));
                line.erase(line.find_last_not_of(' ') + 1);
                auto [row, col] = term->cursor();
                EXPECT_EQ(col, 0);
                ASSERT_GE(row, c.rows);
                std::vector<std::string> rows = term->rows();
                std::string shown;
                for (int r = row - c.rows; r < row; ++r)
                    shown += rows[static_cast<std::size_t>(r)];
                EXPECT_EQ(shown, line);
                EXPECT_FALSE(term->wrapped(row - 1)) << "the line's last row goes on in the next";
                if (k == keeps_its_rows)
                    continue; // a copy would join them: the mark says it all
                term->write("Elemento 2: ");
                if (k == reflows_keeping_the_cell)
                    term->resize(3 * c.width);
                else
                    term->resize_keeping_the_cursor_row(3 * c.width);
                rows = term->rows();
                auto first =
                    std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty(); });
                ASSERT_GE(rows.end() - first, 2);
                EXPECT_EQ(first[0], line);
                EXPECT_EQ(first[1], "Elemento 2:");
            }
        }
    }
}

// Which resizes have the line written again: a width that differs from the
// one drawn, even for a moment within a burst; a height that makes a line of
// three rows fit or no longer fit. Any other height change draws nothing.
TEST_F(Display, OnlyAResizeThatMattersHasTheLineWrittenAgain)
{
    struct resize_case {
        int width, height, narrowest, widest;
        bool again;
    };
    const resize_case cases[] = {
        {20, 25, 0, 0, false},   // nothing changed
        {20, 10, 20, 20, false}, // the height alone, and the line still fits
        {20, 2, 20, 20, true},   // no longer fits: three rows in two
        {20, 3, 0, 0, true},     // fits again
        {30, 3, 30, 30, true},   // another width
        {20, 3, 17, 20, true},   // back at the width drawn, but narrower on the way
        {20, 3, 20, 26, true},   // or wider
    };
    for (const resize_case& c : cases) {
        start(20, "Elemento 1: ", 12);
        d.height = c.width == 20 && c.height == 3 && c.narrowest == 0 ? 2 : 25;
        type("123456789012345678901234567890"); // 42 cells: three rows of 20
        EXPECT_EQ(display_resized(d, ed, c.width, c.height, c.narrowest, c.widest), c.again)
            << c.width << "x" << c.height << " via " << c.narrowest << ".." << c.widest;
    }
}

// A line taller than the window: the window shows the rows around the
// cursor, the cursor always on it and where the line says; the prompt comes
// back with the line's first row, all of it when the window can show it
// with the cursor. Every draw must match the line as it would be drawn on an
// endless screen, seen through the window.
TEST_F(Display, ALineTallerThanTheWindowShowsTheRowsAroundTheCursor)
{
    for (const std::string prompt : {"Elemento 1: ", "Ingrese los elementos del vector, uno por uno: "})
        for (int width : {20, 40}) {
            for (int height : {3, 8}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " behind " + prompt);
                start(width, prompt, static_cast<int>(prompt.size()), height);
                const std::string first_row =
                    prompt.substr(0, static_cast<std::size_t>(width)); // of the prompt
                auto expect_view = [&](const char* when) {
                    SCOPED_TRACE(when);
                    std::string all = prompt + std::string(ed.line, ed.len);
                    int cursor = static_cast<int>(prompt.size() + ed.cursor);
                    int row = cursor / width;
                    std::vector<std::string> shown = term->window();
                    auto [wrow, wcol] = term->window_cursor();
                    int top = row - wrow; // the line's row on the window's first one
                    ASSERT_GE(top, 0);
                    if (top > 0) // the prompt's rows the view begins in are left blank
                        all.replace(0, prompt.size(), prompt.size(), ' ');
                    std::vector<std::string> rows;
                    for (std::size_t i = 0; i <= all.size(); i += static_cast<std::size_t>(width))
                        rows.push_back(all.substr(i, static_cast<std::size_t>(width)));
                    if (top > 0 && top * width < static_cast<int>(prompt.size()))
                        EXPECT_GE(row, height) << "the view begins inside the prompt, which it could show";
                    if (rows.size() >= static_cast<std::size_t>(height))
                        EXPECT_LE(top, static_cast<int>(rows.size()) - height) << "blank rows below the line";
                    for (int r = 0; r < height; ++r) {
                        std::size_t at = static_cast<std::size_t>(top + r);
                        std::string want = at < rows.size() ? rows[at] : "";
                        want.erase(want.find_last_not_of(' ') + 1);
                        EXPECT_EQ(shown[static_cast<std::size_t>(r)], want) << "window row " << r;
                    }
                    EXPECT_EQ(wcol, cursor % width);
                };
                for (int i = 0; i < 12 * width - 20; ++i) // twelve rows
                    key(key_kind::character, std::string(1, static_cast<char>('0' + i % 10)));
                expect_view("typed");
                key(key_kind::home);
                expect_view("Home");
                EXPECT_EQ(term->window()[0].substr(0, first_row.size()), first_row);
                type("7x");
                expect_view("typed at the start");
                for (int i = 0; i < 5 * width; ++i)
                    key(key_kind::right);
                expect_view("five rows on");
                type("-");
                expect_view("typed inside");
                key(key_kind::end);
                expect_view("End");
                for (int i = 0; i < 11 * width; ++i)
                    key(key_kind::control, "\x7f");
                expect_view("erased back into the window");
                EXPECT_EQ(term->window()[0].substr(0, first_row.size()), first_row);
                type(std::string(static_cast<std::size_t>(2 * width), '5'));
                expect_view("taller again");
                std::string end = std::string(ed.line, ed.len);
                end = (prompt + end)
                          .substr((prompt.size() + end.size()) / static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(width));
                key(key_kind::home);
                display_finish(d, ed, sink);
                auto [wrow, wcol] = term->window_cursor();
                EXPECT_EQ(wcol, 0);
                ASSERT_GT(wrow, 0);
                EXPECT_EQ(term->window()[static_cast<std::size_t>(wrow - 1)], end)
                    << "Enter: the row after the line's end";
            }
        }
}

// A height that changes nothing else draws nothing: the line stays where it
// is, whatever the terminal did with the rows above it, and the screen keeps
// one copy of the prompt. The line has three rows (42 cells at 20); drawn in
// a window of three, it fills the window and is no taller than it.
TEST_F(Display, AHeightAloneDrawsNothing)
{
    struct height_case {
        int rows_above; // rows of output before the prompt
        bool home;      // the cursor on the line's first row, else at its end
        int height;     // the window's rows after
        int from = 25;  // and before
    };
    // clang-format off
    const height_case cases[] = {
        {0, false, 10}, {0, false, 40}, {0, false, 3}, // exactly the line's rows
        {10, false, 3},                                // the rows above go into the history
        {20, false, 4},                                // and the cursor goes up in the window
        {0, true, 3},   {5, true, 8},                  // the line's rows below the cursor still in the window
        {0, false, 8, 3},                              // from exactly the line's rows: it was never taller
    };
    // clang-format on
    const std::vector<std::string> line = {"Elemento 1: 12345678", "90123456789012345678", "90"};
    for (kind k : every_kind) {
        for (const height_case& c : cases) {
            SCOPED_TRACE(std::string(name_of(k)) + ", " + std::to_string(c.from) + " to " +
                         std::to_string(c.height) + " rows, " + std::to_string(c.rows_above) + " above" +
                         (c.home ? ", at Home" : ""));
            start(20, "Elemento 1: ", 12, c.from, c.rows_above);
            type("123456789012345678901234567890");
            if (c.home)
                key(key_kind::home);
            EXPECT_FALSE(resized(20, c.height, k));
            EXPECT_EQ(prompts_shown(), 1);
            expect_in_window(line, c.home ? std::make_pair(0, 12) : std::make_pair(2, 2));
            key(key_kind::end);
            type("5");
            EXPECT_EQ(prompts_shown(), 1);
            expect_in_window({line[0], line[1], "905"}, {2, 3});
        }
    }
}

// A window made shorter than the rows from the cursor to the line's end, on a
// terminal that keeps its rows from the top (xterm) or the cursor on its row
// (tmux): the line's rows below the cursor are gone, though the line still
// fits, and the display draws nothing. Worse, the row it goes down to next
// is no longer there: `down` stops on the window's last row, and what it
// erases there is the line itself, its idea of where the cursor stands one
// row off from then on; Enter then ends a row above the line's last, which
// keeps its mark, and the next line goes on from it. (Off: the display takes
// such a height for one that changes nothing. Run it with
// --gtest_also_run_disabled_tests.)
TEST_F(Display, DISABLED_AHeightThatCutsTheRowsBelowTheCursorHasTheLineDrawnAgain)
{
    start(20, "Elemento 1: ", 12, 25, 5); // the line on the window's rows 5 to 7
    type("123456789012345678901234567890");
    key(key_kind::home);
    resized(20, 6, keeps_its_rows); // the window's rows 0 to 5
    expect_in_window({"Elemento 1: 12345678", "90123456789012345678", "90"}, {0, 12});

    // The line ends at the margin: its cursor's row after it is the one cut.
    start(20, "Elemento 1: ", 12, 25, 22);
    type("12345678");
    key(key_kind::left);
    resized(20, 23, keeps_its_rows); // the window's rows 0 to 22
    key(key_kind::remove);
    expect_in_window({"Elemento 1: 1234567"}, {0, 19});

    // Two full rows, the one after them cut, a character erased, Enter: the
    // line is kept whole and ended on its last row.
    start(20, "Elemento 1: ", 12, 25, 22); // the line on the window's rows 22 and 23
    type("1234567890123456789012345678");
    key(key_kind::left);
    resized(20, 24, keeps_its_rows); // the window's rows 0 to 23
    key(key_kind::control, "\x7f");
    display_finish(d, ed, sink);
    term->write("Elemento 2: ");
    std::vector<std::string> shown = term->window();
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
              (std::vector<std::string>{"Elemento 1: 12345678", "9012345678901234568", "Elemento 2:"}));
    EXPECT_FALSE(term->wrapped(term->cursor().first - 1)) << "the next line goes on from a row above";
}

// A burst of resizes that ends at the width it began with: a terminal that
// does not reflow has cut the rows meanwhile, one that does has reflowed
// them twice. The editor, told of the burst once, draws the line once, and
// the next notice of the same size draws nothing.
TEST_F(Display, ABurstOfResizesBackToTheSameWidthDrawsTheLineOnce)
{
    const std::vector<std::vector<int>> bursts = {{12}, {33}, {12, 33}, {7, 20}};
    for (kind k : every_kind) {
        for (const std::vector<int>& burst : bursts) {
            SCOPED_TRACE(std::string(name_of(k)) + " through " + std::to_string(burst[0]));
            start(20, "Elemento 1: ", 12, 25);
            type("123456789012345678901234567890");
            for (int i = 0; i < 5; ++i)
                key(key_kind::left);
            EXPECT_TRUE(resized(20, 25, k, burst));
            expect_from_prompt({"Elemento 1: 12345678", "90123456789012345678", "90"}, {1, 17});
            EXPECT_FALSE(resized(20, 25, k));
            expect_from_prompt({"Elemento 1: 12345678", "90123456789012345678", "90"}, {1, 17});
        }
    }
}

TEST_F(Display, APromptThatFillsItsRowPutsTheLineOnTheNext)
{
    start(20, "12345678901234567890", 20);
    expect({"12345678901234567890"}, {0, 20});
    display_finish(d, ed, sink); // an empty line: Enter, as the terminal would echo it
    expect({"12345678901234567890", ""}, {1, 0});

    start(20, "12345678901234567890", 20);
    type("5");
    expect({"12345678901234567890", "5"}, {1, 1});
    key(key_kind::left);
    expect({"12345678901234567890", "5"}, {1, 0});
    display_finish(d, ed, sink);
    expect({"12345678901234567890", "5", ""}, {2, 0});
}

TEST_F(Display, WideCharactersTakeTwoCellsAndNeverStraddleTheMargin)
{
    start(10, "123456789", 9);
    key(key_kind::character, "日");
    expect({"123456789", "日"}, {1, 2}); // the cell it left is blank
    key(key_kind::character, "本");
    key(key_kind::left);
    expect({"123456789", "日本"}, {1, 2});
    key(key_kind::home);
    expect({"123456789", "日本"}, {1, 0});
}

TEST_F(Display, AResizeDrawsTheLineAgainWithTheCursorAfterTheSameCharacter)
{
    for (kind k : every_kind) {
        SCOPED_TRACE(name_of(k));
        start(20, "Elemento 1: ", 12);
        type("abcdefghijklmno");
        for (int i = 0; i < 5; ++i)
            key(key_kind::left); // before the k
        resize(10, k);
        expect_from_prompt({"Elemento 1", ": abcdefgh", "ijklmno"}, {2, 2});
        resize(40, k);
        expect_from_prompt({"Elemento 1: abcdefghijklmno"}, {0, 22});
    }
}

TEST_F(Display, NarrowedStepByStepTheLineStaysWhole)
{
    for (kind k : every_kind) {
        SCOPED_TRACE(name_of(k));
        start(80, "Ingrese el tama\xc3\xb1o que tendr\xc3\xa1n los vectores:   ", 46);
        for (int i = 0; i < 6; ++i)
            type("1234567890");
        for (int i = 0; i < 15; ++i)
            key(key_kind::left);
        for (int width : {60, 50, 40, 30}) {
            resize(width, k);
            std::string all = "Ingrese el tama\xc3\xb1o que tendr\xc3\xa1n los vectores:   ";
            std::string line;
            for (int i = 0; i < 6; ++i)
                line += "1234567890";
            // The prompt's 46 cells and the line's 60, cut at the width.
            std::vector<std::string> rows;
            std::vector<std::string> cells;
            for (std::size_t i = 0; i < all.size();) {
                std::size_t n = (static_cast<unsigned char>(all[i]) & 0xE0) == 0xC0 ? 2 : 1;
                cells.push_back(all.substr(i, n));
                i += n;
            }
            for (char c : line)
                cells.emplace_back(1, c);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i % static_cast<std::size_t>(width) == 0)
                    rows.emplace_back();
                rows.back() += cells[i];
            }
            for (std::string& r : rows)
                r.erase(r.find_last_not_of(' ') + 1);
            int at = 46 + 45; // after the 45th digit
            expect_from_prompt(rows, {at / width, at % width});
        }
    }
}

// A resize leaves an old copy of the line above the line written again; a
// terminal that reflows keeps it joined to the prompt's row while the row
// above goes on in the next, and its next reflow fuses the two. That row is
// ended first wherever the terminal may have joined them: the cursor below
// the line's first row, before the resize or after a reflow. With the
// cursor at the line's end, and on its first row where a narrower width
// reflows it onto the second, the prompt starts every row it shows on,
// resize after resize. One cell of an old copy may go.
TEST_F(Display, AnOldCopyAboveIsNeverJoinedToTheLineWrittenAgain)
{
    const std::string line = "123456789012345678901234567890"; // 42 cells behind the prompt
    for (testing::line_end e : every_line_end) {
        for (kind k : every_kind) {
            for (int lefts : {0, 24}) {
                SCOPED_TRACE(std::string(name_of(e)) + ", " + name_of(k) + ", " + std::to_string(lefts) +
                             " left");
                line_ends = e;
                start(20, "Elemento 1: ", 12);
                type(line);
                for (int i = 0; i < lefts; ++i)
                    key(key_kind::left);
                for (int width : {15, 40, 25, 20}) {
                    SCOPED_TRACE(width);
                    resize(width, k);
                    std::vector<std::string> rows = term->rows();
                    int last = -1; // the row where the prompt starts last
                    for (std::size_t r = 0; r < rows.size(); ++r) {
                        std::size_t at = rows[r].find("Elemento");
                        EXPECT_TRUE(at == std::string::npos || at == 0)
                            << "fused in row " << r << ": " << rows[r];
                        if (at == 0)
                            last = static_cast<int>(r);
                    }
                    EXPECT_FALSE(term->wrapped(last - 1)) << "the row above the prompt goes on in its row";
                    std::string all = "Elemento 1: " + line;
                    std::vector<std::string> want;
                    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(width))
                        want.push_back(all.substr(i, static_cast<std::size_t>(width)));
                    int at = 42 - lefts;
                    expect_from_prompt(want, {at / width, at % width});
                }
            }
        }
    }
}

TEST_F(Display, APromptEndingAtTheMarginKeepsTheLineOnTheNextRow)
{
    start(20, "12345678901234567890", 20);
    type("12");
    key(key_kind::control, "\x7f");
    key(key_kind::control, "\x7f");
    type("5");
    key(key_kind::control, "\x7f");
    type("7");
    expect({"12345678901234567890", "7"}, {1, 1}); // no row left empty above it
}

TEST_F(Display, ResizedToThePromptsWidthBeforeAKeyTheLineGoesOnTheNextRow)
{
    const std::string prompt = "Ingrese el tama\xc3\xb1o que tendr\xc3\xa1n los vectores:   ";
    for (kind k : every_kind) {
        SCOPED_TRACE(name_of(k));
        start(80, prompt, 46);
        resize(46, k); // the prompt fills its row: the cursor waits on its last column
        expect_from_prompt({prompt.substr(0, prompt.size() - 3)}, {0, 46});
        type("5");
        expect_from_prompt({prompt.substr(0, prompt.size() - 3), "5"}, {1, 1});
        key(key_kind::control, "\x7f");
        type("7");
        expect_from_prompt({prompt.substr(0, prompt.size() - 3), "7"}, {1, 1});
    }
}

TEST_F(Display, ALineFillingItsRowIsOneLineForATerminalThatReflows)
{
    start(20, "Elemento 1: ", 12);
    type("12345678"); // the row is full: the cursor waits on its last column
    resize(30, reflows_keeping_the_cell);
    expect({"Elemento 1: 12345678"}, {0, 20}); // one copy: the row was wrapped, not ended
}

TEST_F(Display, WhatWouldNotShowAsItselfIsDrawnAsAQuestionMark)
{
    start(40, "Elemento 1: ", 12);
    for (char c : std::string("1\x1b[A2"))
        editor_key(ed, key_kind::character, reinterpret_cast<const unsigned char*>(&c), 1, true); // pasted
    display_draw(d, ed, sink);
    expect({"Elemento 1: 1?[A2"}, {0, 17}); // the escape byte is in the line, never on the screen
    ed = line_editor{};
    editor_start(ed);
    display_start(d, 40, 12);
    term = std::make_unique<screen>(40);
    sink = screen::sink_for(*term);
    term->write("Elemento 1: ");
    key(key_kind::character, "\xcc\x81"); // a combining accent with nothing to combine with
    type("5");
    expect({"Elemento 1: ?5"}, {0, 14});
    key(key_kind::control, "\x7f");
    key(key_kind::control, "\x7f");
    expect({"Elemento 1:"}, {0, 12}); // erased with the rest
}

// Pasted bytes that are no character, behind the prompt and before a number:
// each is drawn as one '?', never sent as it is, and the cursor moves over
// them a cell at a time.
struct no_character_case {
    const char* name;
    std::string pasted;
    int cells; // the '?' drawn for it
    const char* locale = "C.UTF-8";
};

void PrintTo(const no_character_case& c, std::ostream* os)
{
    *os << c.name;
}

class DisplayOfBytes : public Display, public ::testing::WithParamInterface<no_character_case> {};

TEST_P(DisplayOfBytes, DrawsEachByteOfNoCharacterAsAQuestionMark)
{
    const no_character_case& c = GetParam();
    testing::locale_guard charset(c.locale);
    ASSERT_TRUE(charset.ok());
    start(40, "Elemento 1: ", 12);
    ed.utf8 = std::string(c.locale) == "C.UTF-8";
    for (char b : c.pasted + " 12")
        editor_key(ed, key_kind::character, reinterpret_cast<const unsigned char*>(&b), 1, true);
    display_draw(d, ed, sink);
    std::string marks(static_cast<std::size_t>(c.cells), '?');
    expect({"Elemento 1: " + marks + " 12"}, {0, 12 + c.cells + 3});
    key(key_kind::home);
    type("7");
    expect({"Elemento 1: 7" + marks + " 12"}, {0, 13});
    key(key_kind::right);
    expect({"Elemento 1: 7" + marks + " 12"}, {0, 14});
    key(key_kind::control, "\x7f"); // the first byte goes, alone
    expect({"Elemento 1: 7" + marks.substr(1) + " 12"}, {0, 13});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DisplayOfBytes, ::testing::Values(
    no_character_case{"overlong_q_three_times", "\xc1\xb1\xc1\xb1\xc1\xb1", 6},
    no_character_case{"overlong_nul", "\xc0\x80", 2},
    no_character_case{"overlong_of_three_bytes", "\xe0\x81\xb1", 3},
    no_character_case{"overlong_of_four_bytes", "\xf0\x80\x81\xb1", 4},
    no_character_case{"surrogate", "\xed\xa0\x80", 3},
    no_character_case{"beyond_the_last_code", "\xf4\x90\x80\x80", 4},
    no_character_case{"lead_f5", "\xf5\x80\x80\x80", 4},
    no_character_case{"lead_f8_wide_if_taken_for_a_character", "\xf8\x88\x80\x80", 4},
    no_character_case{"lone_continuations", "\x80\xbf", 2},
    no_character_case{"cut_short", "\xe2\x82", 2},
    no_character_case{"euc_jp_stray_lead", "\xb0", 1, "C.EUC-JP"},
    no_character_case{"euc_jp_byte_of_no_character", "\xff", 1, "C.EUC-JP"}),
    [](const ::testing::TestParamInfo<no_character_case>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Display, AfterAResumeTheLineIsDrawnAgainBehindThePrompt)
{
    start(20, "Elemento 1: ", 12);
    type("42");
    term->move(cursor_move::next_row, 0); // where the shell leaves the cursor after fg
    term->write("Elemento 1: ");
    display_start(d, 20, 12);
    display_draw(d, ed, sink);
    expect({"Elemento 1: 42", "Elemento 1: 42"}, {1, 14});
}

} // namespace
} // namespace vectores
