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

    // What a terminal that reflows does on a resize: the wrapped rows are one
    // line again, cut anew at the new width, and the cursor stays after the
    // same cell.
    void resize(int width)
    {
        std::vector<std::string> all;
        for (const auto& r : cells_)
            for (const auto& c : r)
                all.push_back(c);
        int at = row_ * width_ + col_ + (pending_ ? 1 : 0);
        while (!all.empty() && all.back() == " " && static_cast<int>(all.size()) > at)
            all.pop_back();
        width_ = width;
        cells_.clear();
        for (std::size_t i = 0; i < all.size(); ++i)
            cell(static_cast<int>(i) / width, static_cast<int>(i) % width) = all[i];
        pending_ = at > 0 && at % width == 0;
        row_ = pending_ ? at / width - 1 : at / width;
        col_ = pending_ ? width - 1 : at % width;
    }

    static void write_to(void* to, const char* b, std::size_t n) { static_cast<screen*>(to)->write({b, n}); }
    static void move_on(void* to, cursor_move how, int n) { static_cast<screen*>(to)->move(how, n); }
    static display_sink sink_for(screen& s) { return {&s, write_to, move_on}; }

  private:
    void put(const std::string& ch, int cells)
    {
        if (pending_) {
            pending_ = false;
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
        while (static_cast<int>(cells_.size()) <= r)
            cells_.emplace_back(width_, " ");
        return cells_[r][c];
    }

    int width_;
    int row_ = 0, col_ = 0;
    bool pending_ = false;
    std::vector<std::vector<std::string>> cells_;
};

// A prompt on the screen, and the editor and display behind it.
class Display : public ::testing::Test {
  protected:
    void start(int width, const std::string& prompt, int prompt_cells)
    {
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
    start(20, "Elemento 1: ", 12);
    type("abcdefghijklmno");
    for (int i = 0; i < 5; ++i)
        key(key_kind::left); // before the k
    term->resize(10);
    display_resized(d, 10);
    display_draw(d, ed, sink);
    expect({"Elemento 1", ": abcdefgh", "ijklmno"}, {2, 2});
    term->resize(40);
    display_resized(d, 40);
    display_draw(d, ed, sink);
    expect({"Elemento 1: abcdefghijklmno"}, {0, 22});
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
    display_restart(d, 12);
    display_draw(d, ed, sink);
    expect({"Elemento 1: 42", "Elemento 1: 42"}, {1, 14});
}

} // namespace
} // namespace vectores
