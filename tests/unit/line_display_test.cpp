// Drawing the edited line, checked on a small terminal of our own that does
// what real ones do with each step: wrapping at the right margin with the
// wrap pending, wide characters taking two cells, rows reflowed to a new
// width. Each case types at a prompt and looks at the rows and the cursor.
#include "console/line_display.h"
#include "locale_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace vectores {
namespace {

// A terminal's screen, the way xterm and tmux keep it: rows of cells, and a
// cursor that, after writing the last column, waits there until the next
// character wraps it.
class screen {
  public:
    explicit screen(int width) : width_(width) {}

    void write(const std::string& text)
    {
        for (std::size_t i = 0; i < text.size();) {
            wchar_t wc = 0;
            std::mbstate_t state{};
            std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
            int cells = ::wcwidth(wc) == 2 ? 2 : 1;
            put(text.substr(i, n), cells);
            i += n;
        }
    }

    void move(cursor_move how, int n)
    {
        pending_ = false;
        switch (how) {
        case cursor_move::left:
            col_ = std::max(0, col_ - n);
            break;
        case cursor_move::right:
            col_ = std::min(width_ - 1, col_ + n);
            break;
        case cursor_move::up:
            row_ = std::max(0, row_ - n);
            break;
        case cursor_move::row_start:
            col_ = 0;
            break;
        case cursor_move::next_row:
            col_ = 0;
            ++row_;
            break;
        case cursor_move::erase_right:
            for (int c = col_; c < width_; ++c)
                cell(row_, c) = " ";
            break;
        case cursor_move::erase_below:
            for (int c = col_; c < width_; ++c)
                cell(row_, c) = " ";
            cells_.resize(std::min(cells_.size(), static_cast<std::size_t>(row_) + 1));
            wrapped_.resize(cells_.size());
            if (!wrapped_.empty())
                wrapped_.back() = false;
            break;
        }
    }

    // The rows as text, without trailing blanks, and the cursor as
    // (row, column); a pending wrap shows as one column past the last.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (const auto& r : cells_) {
            std::string line;
            for (const auto& c : r)
                line += c;
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
        }
        while (!out.empty() && out.back().empty() && static_cast<int>(out.size()) > row_ + 1)
            out.pop_back();
        while (static_cast<int>(out.size()) < row_ + 1)
            out.emplace_back(); // the cursor's row, still empty
        return out;
    }
    std::pair<int, int> cursor() const { return {row_, pending_ ? col_ + 1 : col_}; }

    // What a terminal that reflows does on a resize (VTE, kitty): the rows
    // that wrapped by themselves are one line again, cut anew at the new
    // width; a row ended by a line end stays ended; the cursor stays after
    // the same cell.
    void resize(int width)
    {
        std::vector<std::vector<std::string>> lines;
        std::size_t cursor_line = 0, cursor_at = 0;
        for (std::size_t r = 0; r < cells_.size(); ++r) {
            if (r == 0 || !wrapped_[r - 1])
                lines.emplace_back();
            if (static_cast<int>(r) == row_) {
                cursor_line = lines.size() - 1;
                cursor_at = lines.back().size() + static_cast<std::size_t>(col_ + (pending_ ? 1 : 0));
            }
            lines.back().insert(lines.back().end(), cells_[r].begin(), cells_[r].end());
        }
        if (row_ >= static_cast<int>(cells_.size())) { // the cursor on a row not written yet
            cursor_line = lines.size();
            cursor_at = static_cast<std::size_t>(col_);
            lines.emplace_back();
        }
        cells_.clear();
        wrapped_.clear();
        width_ = width;
        auto w = static_cast<std::size_t>(width);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            std::vector<std::string>& line = lines[l];
            std::size_t keep = l == cursor_line ? cursor_at : 0;
            while (line.size() > keep && line.back() == " ")
                line.pop_back();
            int first = static_cast<int>(cells_.size());
            std::size_t rows = std::max<std::size_t>(1, (line.size() + w - 1) / w);
            for (std::size_t i = 0; i < rows; ++i) {
                cell(first + static_cast<int>(i), 0);
                wrapped_.back() = i + 1 < rows;
            }
            for (std::size_t i = 0; i < line.size(); ++i)
                cell(first + static_cast<int>(i / w), static_cast<int>(i % w)) = line[i];
            if (l == cursor_line) {
                pending_ = cursor_at > 0 && cursor_at % w == 0;
                row_ = first + static_cast<int>(pending_ ? cursor_at / w - 1 : cursor_at / w);
                col_ = pending_ ? width - 1 : static_cast<int>(cursor_at % w);
            }
        }
    }

    // What tmux does: it reflows as above, but keeps the cursor on its row
    // of the window, the rows above going into the history or coming back.
    void resize_keeping_the_cursor_row(int width)
    {
        int row = row_;
        resize(width);
        for (; row_ > row; --row_) {
            cells_.erase(cells_.begin());
            wrapped_.erase(wrapped_.begin());
        }
        for (; row_ < row; ++row_) {
            cells_.insert(cells_.begin(), std::vector<std::string>(static_cast<std::size_t>(width_), " "));
            wrapped_.insert(wrapped_.begin(), false);
        }
    }

    // What a terminal that does not reflow does (xterm, rxvt, st): each row
    // keeps its cells, cut at the new width, and the cursor keeps its row
    // and, as far as it can, its column.
    void resize_keeping_rows(int width)
    {
        for (auto& r : cells_)
            r.resize(static_cast<std::size_t>(width), " ");
        width_ = width;
        col_ = std::min(col_ + (pending_ ? 1 : 0), width - 1);
        pending_ = false;
    }

    static void write_to(void* to, const char* b, std::size_t n) { static_cast<screen*>(to)->write({b, n}); }
    static void move_on(void* to, cursor_move how, int n) { static_cast<screen*>(to)->move(how, n); }
    static display_sink sink_for(screen& s) { return {&s, write_to, move_on}; }

  private:
    void put(const std::string& ch, int cells)
    {
        if (!pending_ && cells == 2 && col_ == width_ - 1) { // a wide one does not fit: the row wraps first
            cell(row_, col_) = " ";
            pending_ = true;
        }
        if (pending_) {
            pending_ = false;
            cell(row_, 0);
            wrapped_[static_cast<std::size_t>(row_)] = true; // the row goes on in the next one
            col_ = 0;
            ++row_;
        }
        cell(row_, col_) = ch;
        if (cells == 2)
            cell(row_, col_ + 1) = "";
        col_ += cells;
        if (col_ >= width_) {
            col_ = width_ - 1;
            pending_ = true;
        }
    }
    std::string& cell(int r, int c)
    {
        while (static_cast<int>(cells_.size()) <= r) {
            cells_.emplace_back(width_, " ");
            wrapped_.push_back(false);
        }
        return cells_[r][c];
    }

    int width_;
    int row_ = 0, col_ = 0;
    bool pending_ = false;
    std::vector<std::vector<std::string>> cells_;
    std::vector<bool> wrapped_; // the row went on in the next by wrapping, not by a line end
};

// A prompt on the screen, and the editor and display behind it.
class Display : public ::testing::Test {
  protected:
    void start(int width, const std::string& prompt, int prompt_cells)
    {
        prompt_ = prompt;
        prompt_cells_ = prompt_cells;
        term = std::make_unique<screen>(width);
        term->write(prompt);
        ed = line_editor{};
        editor_start(ed);
        display_start(d, width, prompt_cells);
        sink = screen::sink_for(*term);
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
    void resize(int width, kind k)
    {
        if (k == reflows_keeping_the_cell)
            term->resize(width);
        else if (k == reflows_keeping_the_row)
            term->resize_keeping_the_cursor_row(width);
        else
            term->resize_keeping_rows(width);
        term->move(cursor_move::row_start, 0);
        term->move(cursor_move::erase_below, 0);
        term->write(prompt_);
        display_restart(d, width, prompt_cells_);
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

    std::string prompt_;
    int prompt_cells_ = 0;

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

TEST_F(Display, ALineEndingAtTheMarginEndsWithNoEmptyRow)
{
    start(20, "Elemento 1: ", 12);
    type("12345678");
    expect({"Elemento 1: 12345678", ""}, {1, 0});
    display_finish(d, ed, sink);
    expect({"Elemento 1: 12345678", ""}, {1, 0}); // where the terminal's own Enter would be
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

TEST_F(Display, AfterAResumeTheLineIsDrawnAgainBehindThePrompt)
{
    start(20, "Elemento 1: ", 12);
    type("42");
    term->move(cursor_move::next_row, 0); // where the shell leaves the cursor after fg
    term->write("Elemento 1: ");
    display_restart(d, 20, 12);
    display_draw(d, ed, sink);
    expect({"Elemento 1: 42", "Elemento 1: 42"}, {1, 14});
}

} // namespace
} // namespace vectores
