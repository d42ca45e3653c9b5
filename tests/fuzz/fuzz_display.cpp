// Fuzzing the drawing of the edited line: random keys, prompts, widths and
// resizes, on the model terminal of the unit tests, in each of its three
// ways of taking a resize. After every key the screen must show, from the
// last row where the prompt starts, the prompt and the line as a terminal
// shows them written in one go at its width, nothing below, and the cursor
// where that writing stops after the cursor's character.
#include "console/line_display.h"
#include "console/line_editor.h"
#include "model_screen.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace vectores;
using vectores::testing::screen;

const std::string_view typed_keys[] = {
    "1", "2", "-", " ", "x", "\xc3\xb1", "\xe6\x97\xa5", "\xf0\x9f\x98\x80"};

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A cursor waiting at the right margin stands, for what comes next, at the
// start of the next row.
std::pair<int, int> normal(std::pair<int, int> at, int width)
{
    return at.second == width ? std::make_pair(at.first + 1, 0) : at;
}

// What a terminal of `width` shows when `text` is written in one go, and
// where its cursor stands.
std::pair<std::vector<std::string>, std::pair<int, int>> written(int width, const std::string& text)
{
    screen s(width);
    s.write(text);
    return {s.rows(), normal(s.cursor(), width)};
}

// The rows from the last one that starts with the prompt.
std::vector<std::string> from_the_prompt(const std::vector<std::string>& rows, const std::string& prompt,
                                         std::size_t& at)
{
    at = rows.size();
    while (at > 0 && rows[at - 1].rfind(prompt.substr(0, 3), 0) != 0)
        --at;
    check(at > 0);
    --at;
    std::vector<std::string> shown(rows.begin() + static_cast<long>(at), rows.end());
    while (shown.size() > 1 && shown.back().empty())
        shown.pop_back();
    return shown;
}

line_editor editor;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

// The first byte is the width (10 to 73) and the prompt's length (3 to 34);
// then each byte is a key, a resize, or a stop and resume.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    int width = 10 + data[0] % 64;
    std::string prompt = "Pr" + std::string(1 + data[1] % 32, ':');
    editor = line_editor{};
    editor_start(editor);
    line_display d;
    screen term(width);
    term.write(prompt);
    display_start(d, width, static_cast<int>(prompt.size()));
    display_sink sink = screen::sink_for(term);

    for (std::size_t at = 2; at < size; ++at) {
        unsigned what = data[at] & 7U, which = data[at] >> 3U;
        if (what <= 2) {
            std::string_view k = typed_keys[which % (sizeof typed_keys / sizeof typed_keys[0])];
            editor_key(editor, key_kind::character, reinterpret_cast<const unsigned char*>(k.data()),
                       k.size(), false);
        } else if (what == 3) {
            static const key_kind moves[] = {key_kind::left,  key_kind::right,     key_kind::home,
                                             key_kind::end,   key_kind::word_left, key_kind::word_right,
                                             key_kind::remove};
            editor_key(editor, moves[which % 7], nullptr, 0, false);
        } else if (what == 4) {
            static const unsigned char erasing[] = {0x7F, 0x15, 0x0B, 0x17};
            editor_key(editor, key_kind::control, &erasing[which % 4], 1, false);
        } else { // the window resized, or the program stopped and resumed: drawn again as the editor does
            width = 10 + static_cast<int>(which) % 64;
            if (what == 5)
                term.resize(width);
            else if (what == 6)
                term.resize_keeping_the_cursor_row(width);
            else
                term.resize_keeping_rows(width);
            term.move(cursor_move::row_start, 0);
            term.move(cursor_move::erase_below, 0);
            term.write(prompt);
            display_start(d, width, static_cast<int>(prompt.size()));
        }
        display_draw(d, editor, sink);

        std::string line(editor.line, editor.len);
        std::size_t shown_at = 0, expected_at = 0;
        std::vector<std::string> shown = from_the_prompt(term.rows(), prompt, shown_at);
        std::vector<std::string> expected =
            from_the_prompt(written(width, prompt + line).first, prompt, expected_at);
        check(shown == expected);
        std::pair<int, int> cursor = written(width, prompt + line.substr(0, editor.cursor)).second;
        // Before a wide character that does not fit the row: where it is drawn, on the next one.
        if (editor.cursor < editor.len && editor_character(editor, editor.cursor).width == 2 &&
            cursor.second == width - 1)
            cursor = {cursor.first + 1, 0};
        check(normal(term.cursor(), width) ==
              std::make_pair(cursor.first + static_cast<int>(shown_at), cursor.second));
    }
    return 0;
}
