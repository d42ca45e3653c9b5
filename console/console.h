// The console: the one place that knows about terminals, descriptors and
// character sets. The dialogue and the result screens write texts, numbers and
// line ends, clear the screen, wait for a key and read numbers through these
// functions, and nothing else.
//
// A console works on two descriptors, one for the numbers read and one for
// everything written. When the output is a terminal, the screen is cleared and
// the pauses wait for a key; otherwise nothing is cleared and nothing waits, so
// a run with its output in a file or a pipe writes its whole transcript and ends.
#pragma once

#include "console/terminfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vectores {

struct console {
    // Output: one buffer, written out before every wait.
    int out_fd = 1;
    bool out_tty = false;
    bool out_failed = false;   // a write failed: nothing more is written
    int out_error = 0;         // and why (an errno value)
    bool at_line_start = true; // the cursor stands at the start of a line
    std::size_t out_len = 0;
    char out[4096];

    // Texts arrive in UTF-8; for another charset each is converted once and kept.
    bool utf8 = true;
    void* converter = nullptr; // iconv descriptor; null for UTF-8
    struct kept_text {
        const char* source;
        std::uint16_t at, len;
    };
    kept_text kept[32];
    std::size_t kept_count = 0;
    std::size_t store_len = 0;
    char store[4096];

    // Clearing: the terminal's own sequence, looked up once.
    terminfo ti;
    std::size_t clear_len = 0;
    char clear[64];

    // Number input: one buffer over the input descriptor.
    int in_fd = 0;
    bool in_echoed = false; // the terminal echoes each line on the screen we write to
    bool in_ended = false;  // end of input seen: no read waits any more
    std::size_t in_len = 0, in_at = 0;
    char in[4096];

    // Keys come from the terminal itself, even when the numbers do not.
    int key_fd = -1;
    bool key_fd_opened = false; // key_fd is our own /dev/tty, to close
};

// Sets the console up over the given descriptors: the charset from the
// locale, the clearing sequence and the keyboard when the output is a terminal.
void console_open(console& con, int in_fd, int out_fd);

// A console for text alone, such as --help or a message on standard error:
// the charset of the locale, and no terminal set up or even looked at.
void console_open_text(console& con, int out_fd);

// Writes out whatever is pending and lets the keyboard go. Returns false when
// some output could not be written.
bool console_close(console& con);

// Why the output failed: the errno value of the write that failed, or 0.
int output_error(const console& con);

// Writing. Texts are UTF-8 and are written in the charset of the locale.
void put(console& con, std::string_view text);
void put_number(console& con, int value, int blanks = 0);         // blanks (up to 8) first
void put_as_is(console& con, const char* bytes, std::size_t len); // already in the locale's charset
void put_line_ends(console& con, int count);
void start_line(console& con); // a line end, unless the cursor is at a line start
void flush(console& con);

// Clears the screen and puts the cursor in the top-left corner (terminals only).
void clrscr(console& con);

// Waits for one keystroke, not shown, when there is a terminal to wait on.
void getch(console& con);

// Reads the next number from the input in the notation of C integer literals.
// On `number`, value holds it, saturated far beyond the range of an element.
// On `not_a_number` the characters that could not make one are consumed.
// On `end` the input is over and every later read gives `end` at once.
enum class number_read { number, not_a_number, end };
number_read read_number(console& con, long& value);

// Throws away the rest of the current input line, its line end included.
void discard_line(console& con);

} // namespace vectores
