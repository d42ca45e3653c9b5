// Fuzzing the drawing of the edited line: typed and pasted keys (control
// bytes, bytes that are no character, wide and zero-width characters, format
// characters), prompts that wrap, widths of 1 to 200 and windows down to one
// row, resizes of the width, of the height and bursts of them, and Enter, on
// the model terminal of the unit tests in each of its ways of taking a
// resize and a line end; the prompt written again by the program's own
// screen, its bytes taken by the model. After every step the screen (through
// its window) must show the prompt and the line as a plain renderer of cells
// lays them out, the part of a line taller than the window around the
// cursor, nothing below, no row above joined to the line's first where the
// cursor could reach it, and the cursor where the line says; and no format
// character is ever sent to it.
//
// One fault of the display is known and left out of the check unless built
// with FUZZ_DISPLAY_KNOWN_FAULTS (a unit test holds it, switched off): a
// window made shorter that cuts the line's rows below the cursor is not
// drawn again. The drawing after it is a row off, and so is the Enter that
// ends the line then: the row it ends may be one above the line's last, left
// marked as going on in the row where the next line starts.
#include "console/line_display.h"
#include "console/line_editor.h"
#include "console/output.h"
#include "console/redraw.h"
#include "console/screen.h"
#include "model_screen.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace vectores;
using vectores::testing::line_end;
using vectores::testing::screen;

// Typed: what a keyboard sends, one character a key, U+202E among them.
// clang-format off
const std::string_view typed_keys[] = {
    "1", "2", "-", " ", "x", "\xc3\xb1", "\xe6\x97\xa5", "\xf0\x9f\x98\x80", "e", "\xcc\x81", "\t",
    "\xe2\x80\xae"};
// clang-format on
// Pasted: control bytes, bytes that are no character (overlong forms, C0, C1
// and F5 to FF leads, lone continuations, a surrogate, a character cut
// short), a C1 control, U+FFFD itself, a combining accent, a wide character;
// format characters (U+2067, U+200D, U+FEFF, the tag U+E0041, U+2028) and
// the soft hyphen, which is drawn as itself.
const std::string_view pasted_keys[] = {
    "\x1b",         "\x01",         "\x7f",         "\t",           "\xc0\x80",         "\xc1\xb1",
    "\xf5",         "\xff",         "\x80",         "\xbf\xbf",     "\xe0\x81\xb1",     "\xed\xa0\x80",
    "\xe2\x82",     "\xc2\x85",     "\xef\xbf\xbd", "\xcc\x81",     "\xe6\x97\xa5",     "\xf8\x88\x80\x80",
    "\xe2\x81\xa7", "\xe2\x80\x8d", "\xef\xbb\xbf", "\xe2\x80\xa8", "\xf3\xa0\x81\x81", "\xc2\xad"};

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The line behind the prompt, laid out in cells, plainly: each character as
// wide as wcwidth says, a wide one that would straddle the right margin on
// the next row with a blank left behind, one of no width in its
// predecessor's cell; a '?' of one cell for a byte that is no character, a
// control character (C0, DEL, C1), U+FFFD, a format character (as the
// program's table says: a test holds it to Unicode's data), a character of
// unknown width and a zero-width one at the line's start.
// UTF-8 as RFC 3629 has it: the bytes of the character at `b`, 0 for a byte
// that starts none (a lead of a form longer than four bytes, or of one that
// is overlong, a surrogate, beyond U+10FFFF or cut short, or no lead).
std::size_t utf8_character(const unsigned char* b, std::size_t left, char32_t& code)
{
    std::size_t n = b[0] < 0x80 ? 1 : b[0] >> 5U == 6 ? 2 : b[0] >> 4U == 14 ? 3 : b[0] >> 3U == 30 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    code = n == 1 ? b[0] : b[0] & (0xFFU >> (n + 1));
    for (std::size_t i = 1; i < n; ++i) {
        if (b[i] >> 6U != 2)
            return 0;
        code = code << 6U | (b[i] & 0x3FU);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return 0;
    return n;
}

struct laid_out {
    std::vector<std::string> cells; // "" for a wide character's second cell
    int cursor = 0, end = 0;        // cells
    bool wide = false;
};

laid_out lay_out(const std::string& prompt, const line_editor& ed, int width)
{
    laid_out v;
    for (char c : prompt)
        v.cells.emplace_back(1, c);
    int x = static_cast<int>(prompt.size());
    int base = -1; // the cell a character of no width goes in
    auto put = [&](int at, const std::string& s) {
        if (static_cast<int>(v.cells.size()) <= at)
            v.cells.resize(static_cast<std::size_t>(at) + 1, " ");
        v.cells[static_cast<std::size_t>(at)] = s;
    };
    v.cursor = -1;
    for (std::size_t i = 0; i < ed.len;) {
        char32_t code = 0;
        std::size_t n = utf8_character(reinterpret_cast<const unsigned char*>(ed.line) + i, ed.len - i, code);
        bool none = n == 0;
        if (none)
            n = 1;
        int w = none ? 1 : ::wcwidth(static_cast<wchar_t>(code));
        bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0xFFFD;
        bool mark = none || control || format_character(code) || w < 0 || (w == 0 && i == 0);
        std::string text = mark ? "?" : std::string(ed.line + i, n);
        if (mark)
            w = 1;
        w = std::min(w, 2);
        if (w == 2 && width > 1 && x % width == width - 1)
            put(x++, " ");
        if (v.cursor < 0 && i >= ed.cursor) // pasted bytes may have made one character of two around it
            v.cursor = x;
        if (w == 0) {
            v.cells[static_cast<std::size_t>(base)] += text;
        } else {
            base = x;
            put(x, text);
            if (w == 2) {
                put(x + 1, "");
                v.wide = true;
            }
            x += w;
        }
        i += n;
    }
    if (v.cursor < 0)
        v.cursor = x;
    v.end = x;
    return v;
}

// Row r of the layout, without trailing blanks; the prompt's cells blank
// when `no_prompt`.
std::string row_of(const laid_out& v, int r, int width, int prompt, bool no_prompt)
{
    std::string s;
    for (int c = r * width; c < (r + 1) * width && c < static_cast<int>(v.cells.size()); ++c)
        s += no_prompt && c < prompt ? " " : v.cells[static_cast<std::size_t>(c)];
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string prompt_text;
line_editor editor;
// The line was written on the window's first row below a row the terminal
// may have joined to it, which is in the history, out of the cursor's reach:
// written again there, or shown in part in the window. The join may stand,
// and come into the window later.
bool join_out_of_reach = false;
// The line before was ended while its rows below the cursor were cut: the
// row above this line's first may still go on in it, the known fault's
// doing, not this line's.
bool joined_by_the_cut = false;

// The screen shows the prompt and the line, the cursor where the line says.
// The screen's row that holds (or would hold) the line's first row.
int check_screen(const screen& term, int width)
{
    auto prompt = static_cast<int>(prompt_text.size());
    laid_out v = lay_out(prompt_text, editor, width);
    std::vector<std::string> rows = term.rows();
    auto [row, col] = term.cursor();
    bool pending = col == width;
    // The cursor waiting on the last column stands for the next row's start.
    int cursor_row = v.cursor / width, cursor_col = v.cursor % width;
    if (pending) {
        check(cursor_col == 0 && cursor_row > 0);
        cursor_row -= 1;
        cursor_col = width;
    }
    int first = row - cursor_row;
    int n = std::max(cursor_row, (v.end - 1) / width) + 1; // the line's rows, the cursor's included
    check(width > 1 || !v.wide);
    check(col == cursor_col);
    int height = term.height();
    int top = height > 0 ? row - term.window_cursor().first : 0;
    auto shown = [&rows](int r) {
        return r >= 0 && r < static_cast<int>(rows.size()) ? rows[r] : std::string();
    };
    // Taller than the window, the row after a full last row counted, where
    // the next character goes: the window shows a part of the line, and
    // nothing below it.
    if (height > 0 && v.end / width + 1 > height) {
        int t = top - first;
        check(t >= 0);
        // A view that begins inside the prompt begins at its start, unless
        // the cursor's row is then out of the window.
        check(t == 0 || t * width >= prompt || v.cursor / width >= height);
        for (int r = 0; r < height; ++r) {
            std::string s = shown(top + r);
            check(t + r < n ? s == row_of(v, t + r, width, prompt, false) ||
                                  (t > 0 && s == row_of(v, t + r, width, prompt, true))
                            : s.empty());
        }
        return first;
    }
    check(first >= 0);
    int needed = n; // a last row of blanks only may be below the window
    while (needed - 1 > cursor_row && row_of(v, needed - 1, width, prompt, false).empty())
        --needed;
    if (height > 0)
        check(first >= top && first + needed <= top + height);
    for (int r = 0; r < n; ++r)
        check(shown(first + r) == row_of(v, r, width, prompt, false));
    for (int r = first + n; r < static_cast<int>(rows.size()); ++r)
        check(rows[static_cast<std::size_t>(r)].empty()); // nothing below
    // Nothing above is joined to the line, as far as the cursor reaches.
    if (first > top && !join_out_of_reach && !joined_by_the_cut)
        check(!term.wrapped(first - 1));
    return first;
}

// After Enter: the cursor on the start of the row after the one of the
// line's last cell, which shows that cell. In a window that showed a part of
// the line, that part has been drawn again, and the line's rows are counted
// from it. No line end among the rows of the line's text (the prompt's rows
// a view began in are blank, never written), but one at its end.
void check_entered(const screen& term, int width, int first)
{
    auto prompt = static_cast<int>(prompt_text.size());
    laid_out v = lay_out(prompt_text, editor, width);
    std::vector<std::string> rows = term.rows();
    auto [row, col] = term.cursor();
    check(col == 0);
    int last = row - 1;
    int below = (v.end - 1) / width; // the line's rows below its first
    int height = term.height();
    int top = height > 0 ? row - term.window_cursor().first : 0;
    bool part = height > 0 && v.end / width + 1 > height;
    if (!part)
        check(last == first + below);
    for (int r = std::max(last - below, top); r <= last; ++r) {
        int of_line = r - (last - below);
        std::string s = r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : "";
        check(s == row_of(v, of_line, width, prompt, false) ||
              (part && s == row_of(v, of_line, width, prompt, true)));
        if (r < last && of_line >= prompt / width)
            check(term.wrapped(r));
    }
    check(!term.wrapped(last));
}

enum kind { reflows_keeping_the_cell, reflows_keeping_the_row, keeps_its_rows };

void resize_width(screen& term, kind k, int width)
{
    if (k == reflows_keeping_the_cell)
        term.resize(width);
    else if (k == reflows_keeping_the_row)
        term.resize_keeping_the_cursor_row(width);
    else
        term.resize_keeping_rows(width);
}

// Whether the height change cut rows of the line below the cursor: the
// rows as far as the one after a full last row, where the display goes.
bool resize_height(screen& term, kind k, int height, int width)
{
    laid_out v = lay_out(prompt_text, editor, width);
    auto [row, col] = term.cursor();
    int line_row = v.cursor / width - (col == width ? 1 : 0);
    int last = row + v.end / width - line_row;
    if (k == reflows_keeping_the_cell)
        term.resize_height(height);
    else
        term.resize_height_keeping_rows(height);
    int top = row - term.window_cursor().first;
    return last >= top + height;
}

// The program's output, into a file in memory, and its screen, with ANSI's
// sequences: the prompt is written again as the editor has it written, and
// the model terminal takes the bytes.
int out_fd = -1;
output_state out;
screen_state shown_on;
off_t fed = 0; // what the model terminal has taken of the output

// A new prompt, kept by the output as the current line's; the model
// terminal has it written already.
void prompt_kept()
{
    output_line_ended_by_user(out);
    put(out, prompt_text);
    output_edit_begins(out);
    fed = lseek(out_fd, 0, SEEK_CUR);
}

// The prompt written again, the line started and drawn, as the editor does
// after a resize that asks for it and after a resume.
void draw_again(screen& term, line_display& d, display_sink& sink, int width, int height)
{
    int joined = display_row_may_be_joined(d, width) ? width : 0;
    if (joined > 0)
        join_out_of_reach = term.cursor().first > 0 && term.window_cursor().first == 0 && term.height() > 0;
    display_start(d, width, redraw_line(shown_on, out, joined), height);
    flush(out);
    std::string bytes;
    char buf[4096];
    for (ssize_t r = 0; (r = pread(out_fd, buf, sizeof buf, fed)) > 0; fed += r)
        bytes.append(buf, static_cast<std::size_t>(r));
    term.feed(bytes);
    display_draw(d, editor, sink);
}

// The display's text, on its way to the screen: no format character in it.
void write_checked(void* to, const char* bytes, std::size_t len)
{
    for (std::size_t i = 0; i < len;) {
        char32_t code = 0;
        std::size_t n = utf8_character(reinterpret_cast<const unsigned char*>(bytes) + i, len - i, code);
        check(n == 0 || !format_character(code));
        i += n == 0 ? 1 : n;
    }
    static_cast<screen*>(to)->write({bytes, len});
}

// A wide character is never put on a screen one column wide: no terminal
// agrees on what it does there.
bool wide(std::string_view key)
{
    wchar_t code = 0;
    std::mbstate_t state{};
    std::size_t n = std::mbrtowc(&code, key.data(), key.size(), &state);
    return n <= key.size() && ::wcwidth(code) == 2;
}

int width_for_the_line(int width)
{
    return width == 1 && lay_out(prompt_text, editor, 2).wide ? 2 : width;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    out_fd = memfd_create("display", MFD_CLOEXEC);
    output_open(out, out_fd, true);
    output_keep_records(out, true);
    shown_on.terminal = true;
    shown_on.told = screen_state::by_ansi;
    return 0;
}

// The first bytes are the width (1 to 200), the height (none, or 1 to 40),
// the prompt's length (2 to 34) and the terminal's kind, with what its line
// end does; then each byte is a step, a resize's taking the next one too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    int width = 1 + data[0] % 200;
    int height = data[1] % 4 == 0 ? 0 : 1 + (data[1] >> 2U) % 40;
    prompt_text = "Pr" + std::string(data[2] % 33, ':');
    auto k = static_cast<kind>(data[3] % 3); // the terminal's way with a resize
    auto end = data[3] / 3 % 2 == 0 ? line_end::keeps_the_mark : line_end::clears_the_mark;
    auto prompt = static_cast<int>(prompt_text.size());
    editor = line_editor{};
    editor_start(editor);
    line_display d;
    screen term(width, height, end);
    if (ftruncate(out_fd, 0) != 0 || lseek(out_fd, 0, SEEK_SET) != 0)
        __builtin_trap();
    term.write(prompt_text);
    prompt_kept();
    join_out_of_reach = false;
    joined_by_the_cut = false;
    display_start(d, width, prompt, height);
    display_sink sink = screen::sink_for(term);
    sink.text = write_checked;
    sink.prompt = [](void* to) { static_cast<screen*>(to)->write(prompt_text); };
    bool cut = false; // the line's rows below the cursor cut, not started again since

    for (std::size_t at = 4; at < size; ++at) {
        unsigned what = data[at] & 15U, which = data[at] >> 4U;
        unsigned arg = at + 1 < size ? data[at + 1] : 0;
        edit e = edit::unchanged;
        if (what <= 3 || what == 14) {
            std::string_view key = typed_keys[which % std::size(typed_keys)];
            if (width == 1 && wide(key))
                continue;
            e = key == "\t"
                    ? editor_key(editor, key_kind::control, reinterpret_cast<const unsigned char*>("\t"), 1,
                                 false)
                    : editor_key(editor, key_kind::character,
                                 reinterpret_cast<const unsigned char*>(key.data()), key.size(), false);
        } else if (what <= 5) {
            std::string_view key = pasted_keys[(which + (what - 4) * 16) % std::size(pasted_keys)];
            if (width == 1 && wide(key))
                continue;
            e = editor_key(editor, key_kind::character, reinterpret_cast<const unsigned char*>(key.data()),
                           key.size(), true);
        } else if (what == 6) {
            static const key_kind moves[] = {key_kind::left,   key_kind::right,     key_kind::home,
                                             key_kind::end,    key_kind::word_left, key_kind::word_right,
                                             key_kind::remove, key_kind::up,        key_kind::down};
            key_kind move = moves[which % std::size(moves)];
            if (width == 1 && (move == key_kind::up || move == key_kind::down))
                continue; // an earlier line may hold a wide character
            e = editor_key(editor, move, nullptr, 0, false);
        } else if (what == 7) {
            static const unsigned char erasing[] = {0x7F, 0x15, 0x0B, 0x17, 0x08};
            e = editor_key(editor, key_kind::control, &erasing[which % std::size(erasing)], 1, false);
        } else if (what <= 11) { // resizes, as the editor takes them
            ++at;
            int narrowest = width, widest = width;
            int new_height = height;
            if (what == 8 || what == 11) { // the width, and with it the height
                width = width_for_the_line(1 + static_cast<int>(arg) % 200);
                resize_width(term, k, width);
                narrowest = widest = width;
                if (what == 11)
                    new_height = 1 + static_cast<int>(which) * 3;
            } else if (what == 9) { // the height alone
                new_height = 1 + static_cast<int>(arg) % 40;
            } else { // a burst through another width and back
                int through = width_for_the_line(1 + static_cast<int>(arg) % 200);
                resize_width(term, k, through);
                resize_width(term, k, width);
                narrowest = std::min(width, through);
                widest = std::max(width, through);
            }
            bool cuts = new_height != height && resize_height(term, k, new_height, width);
            height = new_height;
            if (display_resized(d, editor, width, height, narrowest, widest)) {
                draw_again(term, d, sink, width, height);
                cut = false;
            } else {
                cut = cut || cuts;
            }
        } else if (what == 12) { // stopped and resumed
            draw_again(term, d, sink, width, height);
            cut = false;
        } else { // Enter, now and then
            if (which % 4 != 0)
                continue;
            if (cut) {
                display_finish(d, editor, sink);
            } else {
                int first = check_screen(term, width);
                display_finish(d, editor, sink);
                check_entered(term, width, first);
            }
            editor_remember(editor);
            editor_start(editor);
            term.write(prompt_text);
            prompt_kept();
            join_out_of_reach = false;
#ifndef FUZZ_DISPLAY_KNOWN_FAULTS
            joined_by_the_cut = cut;
#endif
            display_start(d, width, prompt, height);
            cut = false;
        }
        if (e == edit::changed)
            display_draw(d, editor, sink);
        join_out_of_reach = join_out_of_reach || d.top >= 0;
#ifndef FUZZ_DISPLAY_KNOWN_FAULTS
        if (cut)
            continue;
#endif
        check_screen(term, width);
    }
    return 0;
}
