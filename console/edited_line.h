// The line being edited: its bytes and cursor, whether pasted text
// overflowed it, and which line of the history it holds. Its functions
// change the line alone; the keys that change it, keeping it for undo
// first, are the line editor's.
#pragma once

#include "console/characters.h"

#include <cstddef>

namespace vectores {

constexpr std::size_t line_capacity = 1024; // bytes of one line

// The line being edited, and its cursor.
struct edited_line {
    bool utf8 = true; // the line's bytes are UTF-8, else the locale's charset
    char line[line_capacity];
    std::size_t len = 0, cursor = 0; // bytes; the cursor stands before line[cursor]
    int history_at = 0;              // which line of the history it is (see line_history)

    // Pasted text did not fit the line: it is refused whole, and never
    // remembered. Over once nothing of that text is left: the line emptied,
    // or another one shown in its place.
    bool overflowed = false;
};

// The character that starts at line[at].
character editor_character(const edited_line& ed, std::size_t at);

// The line made of `len` bytes from `from`, the cursor at its end.
void line_load(edited_line& ed, const char* from, std::size_t len);

// Where the character before line[before] starts.
std::size_t line_previous_start(const edited_line& ed, std::size_t before);

// Where the number before the cursor starts, or the one it is in; where the
// next one starts, or the line's end when there is none. A number is a run
// of anything but blanks.
std::size_t line_number_start(const edited_line& ed);
std::size_t line_next_number(const edited_line& ed);

// line[from..to) taken out; `len` bytes put in before the cursor, which
// then stands behind them. Either way the cursor never stays inside a
// character that the bytes put side by side make.
void line_erase(edited_line& ed, std::size_t from, std::size_t to);
void line_insert(edited_line& ed, const unsigned char* bytes, std::size_t len);

} // namespace vectores
