// Writing: texts, numbers and line ends, gathered in one buffer and written
// out before every wait, the texts through the output's own converter into
// the locale's charset. The output also knows whether the cursor stands at
// the start of a line, so that a message can start a line of its own.
#pragma once

#include "console/charset.h"
#include "console/line_record.h"
#include "console/screen_text.h"

#include <cstddef>
#include <string_view>

namespace vectores {

struct output_state {
    charset_state charset; // the texts' converter (charset.cpp)
    int fd = 1;
    bool tty = false;          // a terminal: the screens are drawn for a person
    bool failed = false;       // a write failed: nothing more is written
    int error = 0;             // and why (an errno value)
    bool at_line_start = true; // the cursor stands at the start of a line
    std::size_t len = 0;
    char buf[4096];

    // For the line editor only: the record of the current line, and the
    // text of the screen since its clear, fed from the buffer as it is
    // written out.
    line_record record;
    screen_text screen;
    bool editor_drawing = false; // what is written now is the editor's drawing, no text of the line
    std::size_t line_from = 0;   // where the current line's bytes start in buf
    std::size_t screen_from = 0; // where the screen's text not yet kept starts in buf
};

// Opens the output on fd, its converter for the locale main has set.
void output_open(output_state& o, int fd, bool tty);

// Writes out what is pending and lets the converter go. Returns false when
// some output could not be written (output_error says why).
bool output_close(output_state& o);

// Whether the locale's characters are UTF-8 (or taken for it).
bool output_utf8(const output_state& o);

// The descriptor written to, whether it is a terminal, and whether a write
// has failed (nothing more is written then).
int output_fd(const output_state& o);
bool output_to_terminal(const output_state& o);
bool output_failed(const output_state& o);

// Texts are UTF-8 and are written in the charset of the locale.
void put(output_state& o, std::string_view text);
void put_number(output_state& o, int value, int blanks = 0); // blanks (up to 8) first
void put_line_ends(output_state& o, int count);
void start_line(output_state& o); // a line end, unless the cursor is at a line start

// Bytes already in the locale's charset, such as the user's own arguments.
void put_as_is(output_state& o, const char* bytes, std::size_t len);

// Writes out what is pending. A failed write ends the output for good.
void flush(output_state& o);

// Why the output failed: the errno value of the write that failed, or 0.
int output_error(const output_state& o);

// For the rest of the console: bytes written with no record kept of them,
// as the current line's text nor as the screen's (a control sequence, the
// editor's drawing, what is written again from the records); the cursor
// sent home by a clear; a line ended by the user's Enter, which the terminal
// itself echoed on this output.
void put_unrecorded(output_state& o, const char* bytes, std::size_t len);
void output_at_home(output_state& o);
void output_line_ended_by_user(output_state& o);

// For the line editor: keeps the records from now on, the current line's
// (its characters UTF-8, or else of the locale's charset) and the screen's
// text, which redraw.h reads to write them again.
void output_keep_records(output_state& o, bool utf8);
// The line editor starts drawing behind the prompt: the columns the prompt
// takes. Until the line ends, what is written is the editor's.
int output_edit_begins(output_state& o);
// The line editor ends with no line end (the end of the input): what is
// written from now on is text of the line again.
void output_edit_ends(output_state& o);
// The record of the current line, as written out so far: for redraw.h.
const line_record& output_line_record(const output_state& o);

// The text of the screen since its clear, as written out so far (for
// redraw.h); and a line the editor drew, added to it as text the screen shows.
const screen_text& output_screen_text(const output_state& o);
void output_add_screen_text(output_state& o, const char* bytes, std::size_t len);

} // namespace vectores
