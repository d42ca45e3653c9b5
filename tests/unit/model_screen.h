// A terminal's screen for the tests, the way real ones keep it: rows of
// cells, the wrap pending at the right margin, wide and zero-width
// characters, the rows that wrapped told from the rows a line end ended, a
// window of some height over them, the three ways terminals take a resize,
// and the two ways they take a line end on a row that wrapped.
#pragma once

#include "console/cursor_move.h"
#include "console/line_display.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vectores::testing {

// What a line end does to a row marked as going on in the next one. Of the
// terminals measured, kitty alone takes the mark away; xterm, VTE,
// rxvt-unicode, st, alacritty, zutty, mlterm and GNU screen keep it, and a
// reflow or a copy then joins the next row to the row. Erasing the row's last
// cell and writing it again took the mark away in the seven of them measured
// so (mlterm was not); here erasing a row to its end, from any column, does.
// (tmux keeps the mark too, and takes it away when the row below is erased
// from its start instead.)
enum class line_end { keeps_the_mark, clears_the_mark };

// A terminal's screen, the way xterm and tmux keep it: rows of cells, and a
// cursor that, after writing the last column, waits there until the next
// character wraps it.
class screen {
  public:
    // With a height, the window: the cursor never leaves its rows, and a row
    // written below the last one scrolls the rows above into the history.
    explicit screen(int width, int height = 0, line_end end = line_end::keeps_the_mark)
        : width_(width), height_(height), end_(end)
    {
    }

    // A byte that is no character shows as U+FFFD, and a control character
    // as itself in a cell: neither is what a drawing should send. A wide
    // character on a screen one column wide takes that column.
    void write(const std::string& text)
    {
        for (std::size_t i = 0; i < text.size();) {
            wchar_t wc = 0;
            std::mbstate_t state{};
            std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
            if (n == 0 || n > text.size() - i) {
                put(n == 0 ? std::string(1, '\0') : "\xef\xbf\xbd", 1);
                ++i;
                continue;
            }
            int cells = ::wcwidth(wc);
            if (cells == 0 && wc != 0)
                join(text.substr(i, n));
            else
                put(text.substr(i, n), cells == 2 && width_ > 1 ? 2 : 1);
            i += n;
        }
    }

    // Bytes as a terminal takes them: text, and the sequences that the
    // program's screen writes with ANSI's moves (carriage return, line feed,
    // ESC [ n A, B, C or D, ESC [ K, ESC [ J, and ESC 7 and ESC 8, which keep
    // the cursor's place and bring it back); ESC [ m changes nothing here.
    void feed(const std::string& bytes)
    {
        std::string text;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char b = bytes[i];
            if (b != '\r' && b != '\n' && b != '\033') {
                text += b;
                continue;
            }
            write(text);
            text.clear();
            if (b == '\r') {
                move(cursor_move::row_start, 0);
            } else if (b == '\n') {
                line_feed();
            } else if (i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
                if (bytes[++i] == '7')
                    saved_ = {row_, col_};
                else
                    std::tie(row_, col_) = saved_;
                pending_ = false;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t at = i + 2;
                int n = 0;
                while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
                    n = n * 10 + (bytes[at++] - '0');
                n = std::max(n, 1);
                switch (at < bytes.size() ? bytes[at] : '\0') {
                case 'A':
                    move(cursor_move::up, n);
                    break;
                case 'B':
                    move(cursor_move::down, n);
                    break;
                case 'C':
                    move(cursor_move::right, n);
                    break;
                case 'D':
                    move(cursor_move::left, n);
                    break;
                case 'K':
                    move(cursor_move::erase_right, 0);
                    break;
                case 'J':
                    move(cursor_move::erase_below, 0);
                    break;
                default: // ESC [ m
                    break;
                }
                i = at;
            }
        }
        write(text);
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
            row_ = std::max(top_, row_ - n);
            break;
        case cursor_move::down:
            row_ = height_ > 0 ? std::min(top_ + height_ - 1, row_ + n) : row_ + n;
            break;
        case cursor_move::row_start:
            col_ = 0;
            break;
        case cursor_move::next_row: // a line end, which a terminal that reflows keeps
            col_ = 0;
            line_feed();
            break;
        case cursor_move::erase_right:
            for (int c = col_; c < width_; ++c)
                cell(row_, c) = " ";
            wrapped_[static_cast<std::size_t>(row_)] = false;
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

    // The window's rows as text, and the cursor in the window.
    std::vector<std::string> window() const
    {
        std::vector<std::string> all = rows();
        all.resize(std::max(all.size(), static_cast<std::size_t>(top_ + height_)));
        return {all.begin() + top_, all.begin() + top_ + height_};
    }
    std::pair<int, int> window_cursor() const { return {row_ - top_, pending_ ? col_ + 1 : col_}; }
    int height() const { return height_; }

    // Whether a row goes on in the next one by wrapping (else a line end, or
    // nothing yet, ended it).
    bool wrapped(int row) const
    {
        return row >= 0 && row < static_cast<int>(wrapped_.size()) && wrapped_[static_cast<std::size_t>(row)];
    }

    // What a terminal that reflows does on a resize (VTE, kitty): the rows
    // that wrapped by themselves are one line again, cut anew at the new
    // width; a row ended by a line end stays ended; the cursor stays after
    // the same cell.
    void resize(int width)
    {
        if (width == width_)
            return; // the rows stay as they are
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
        keep_a_window();
        keep_the_cursor_in_the_window();
    }

    // What tmux does: it reflows as above, but keeps the cursor on its row
    // of the window, the rows above going into the history or coming back.
    // (It keeps 25 rows above the cursor.)
    void resize_keeping_the_cursor_row(int width)
    {
        if (width == width_)
            return; // the rows stay as they are
        int row = height_ > 0 ? row_ : std::min(row_, 25);
        resize(width);
        for (; row_ > row && !cells_.empty(); --row_) {
            cells_.erase(cells_.begin());
            wrapped_.erase(wrapped_.begin());
        }
        for (; row_ < row; ++row_) {
            cells_.insert(cells_.begin(), std::vector<std::string>(static_cast<std::size_t>(width_), " "));
            wrapped_.insert(wrapped_.begin(), false);
        }
        keep_a_window();
        keep_the_cursor_in_the_window();
    }

    // What a terminal that does not reflow does (xterm, rxvt, st): each row
    // keeps its cells, cut at the new width, and the cursor keeps its row
    // and, as far as it can, its column.
    void resize_keeping_rows(int width)
    {
        if (width == width_)
            return; // the rows stay as they are
        for (auto& r : cells_)
            r.resize(static_cast<std::size_t>(width), " ");
        width_ = width;
        col_ = std::min(col_ + (pending_ ? 1 : 0), width - 1);
        pending_ = false;
        keep_a_window();
    }

    // The window's height changes, its width stays: no row is cut or
    // reflowed, and the cursor keeps its cell. Where the window goes over
    // the rows is each terminal's own. A terminal that reflows (VTE, kitty)
    // keeps in view the rows written below the cursor, the rows above going
    // into the history, and takes rows back from the history when it grows.
    void resize_height(int height)
    {
        int last = static_cast<int>(cells_.size()) - 1; // the last row with something on it
        while (last > row_ && std::all_of(cells_[static_cast<std::size_t>(last)].begin(),
                                          cells_[static_cast<std::size_t>(last)].end(),
                                          [](const std::string& c) { return c == " "; }))
            --last;
        last = std::max(last, row_);
        if (height < height_)
            top_ = std::max(top_, std::min(row_, last - height + 1));
        else
            top_ = std::max(0, std::min(top_, last - height + 1));
        top_ = std::max(top_, row_ - height + 1); // a screen that had no window of a height so far
        set_height(height);
    }

    // tmux keeps the cursor on its row of the window, xterm keeps the rows
    // from the window's top: both only scroll the rows above into the
    // history as far as the cursor needs, which comes to the same. The rows
    // below the window's new last row are gone; a taller window shows blank
    // rows below.
    void resize_height_keeping_rows(int height)
    {
        top_ = std::max(top_, row_ - height + 1);
        set_height(height);
    }

    static void write_to(void* to, const char* b, std::size_t n) { static_cast<screen*>(to)->write({b, n}); }
    static void move_on(void* to, cursor_move how, int n) { static_cast<screen*>(to)->move(how, n); }
    static display_sink sink_for(screen& s) { return {&s, write_to, move_on}; }

  private:
    // A terminal keeps a bounded history: of the rows above the cursor, those
    // past 50 rows in all are gone. (Each resize leaves an old copy of the
    // line above; without a bound, a long run of resizes makes every later
    // one slower.) The rows of the cursor's own line (joined by wrapping)
    // and the window's rows are kept, whatever their number.
    void keep_a_window()
    {
        int first = row_;
        while (first > 0 && wrapped(first - 1))
            --first;
        auto drop = static_cast<int>(cells_.size()) - 50;
        drop = std::min(drop, height_ > 0 ? std::min(first, top_) : first);
        if (drop <= 0)
            return;
        cells_.erase(cells_.begin(), cells_.begin() + drop);
        wrapped_.erase(wrapped_.begin(), wrapped_.begin() + drop);
        row_ -= drop;
        top_ = std::max(0, top_ - drop);
    }

    // After a reflow the cursor's row is another: the window goes with it.
    void keep_the_cursor_in_the_window()
    {
        if (height_ <= 0)
            return;
        top_ = std::min(top_, row_);
        scroll();
    }

    void set_height(int height)
    {
        height_ = height;
        auto rows = static_cast<std::size_t>(top_ + height_);
        if (cells_.size() > rows) { // a terminal has no rows below its window
            cells_.resize(rows);
            wrapped_.resize(rows);
            wrapped_.back() = false;
        }
    }

    void line_feed()
    {
        pending_ = false;
        cell(row_, 0);
        if (end_ == line_end::clears_the_mark)
            wrapped_[static_cast<std::size_t>(row_)] = false;
        ++row_;
        scroll();
    }

    // A character of no width goes with the one before it, in its cell. At a
    // row's start, with no wrap pending, there is none on the row: it is lost.
    void join(const std::string& ch)
    {
        int c = pending_ ? col_ : col_ - 1;
        if (c < 0)
            return;
        if (cell(row_, c).empty() && c > 0) // the second half of a wide one
            --c;
        cell(row_, c) += ch;
    }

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
            scroll();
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

    // The cursor below the window's last row: the window goes down with it.
    void scroll()
    {
        if (height_ > 0 && row_ >= top_ + height_)
            top_ = row_ - height_ + 1;
    }

    int width_;
    int height_ = 0, top_ = 0; // the window's rows, and the first of them
    line_end end_;
    int row_ = 0, col_ = 0;
    bool pending_ = false;
    std::pair<int, int> saved_; // the cursor's place, kept by ESC 7
    std::vector<std::vector<std::string>> cells_;
    std::vector<bool> wrapped_; // the row went on in the next by wrapping, not by a line end
};

} // namespace vectores::testing
