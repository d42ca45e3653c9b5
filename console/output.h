// Writing: texts, numbers and line ends, gathered in one buffer and written
// out before every wait. The output also knows whether the cursor stands at
// the start of a line, so that a message can start a line of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace vectores {

struct console;

struct output_state {
    int fd = 1;
    bool tty = false;          // a terminal: the screens are drawn for a person
    bool failed = false;       // a write failed: nothing more is written
    int error = 0;             // and why (an errno value)
    bool at_line_start = true; // the cursor stands at the start of a line
    std::size_t len = 0;
    char buf[4096];

    // For the line editor only: the columns written since the line began,
    // and the line's bytes as written, to draw it again after a stop. They
    // are taken from the buffer as it is written out, so that writing costs
    // no more than without the editor.
    bool tracking = false;
    bool editing = false;      // what is written now is the editor's drawing, no text of the line
    std::size_t line_from = 0; // where the current line's bytes start in buf
    int column = 0;
    bool line_whole = true; // all of the line is in line_bytes
    std::size_t line_len = 0;
    char line_bytes[1024];
};

void output_open(console& con, int fd, bool tty);

// Texts are UTF-8 and are written in the charset of the locale.
void put(console& con, std::string_view text);
void put_number(console& con, int value, int blanks = 0); // blanks (up to 8) first
void put_line_ends(console& con, int count);
void start_line(console& con); // a line end, unless the cursor is at a line start

// Bytes already in the locale's charset, such as the user's own arguments.
void put_as_is(console& con, const char* bytes, std::size_t len);

// Writes out what is pending. A failed write ends the output for good.
void flush(console& con);

// Why the output failed: the errno value of the write that failed, or 0.
int output_error(const console& con);

// For the rest of the console: a control sequence, which is no text; the
// cursor sent home by a clear; a line ended by the user's Enter, which the
// terminal itself echoed on this output.
void put_control(console& con, const char* bytes, std::size_t len);
void output_at_home(console& con);
void output_line_ended_by_user(console& con);

// For the line editor: counts the columns of what is written from now on,
// and keeps the current line's bytes.
void output_track_columns(console& con);
// The line editor starts drawing behind the prompt: the columns the prompt
// takes. Until the line ends, what is written is the editor's.
int output_edit_begins(console& con);
// The line editor ends with no line end (the end of the input): what is
// written from now on is text of the line again.
void output_edit_ends(console& con);
// The columns of the current line, and its bytes as written; false when
// they did not all fit.
int output_column(const console& con);
bool output_current_line(const console& con, const char*& bytes, std::size_t& len);

} // namespace vectores
