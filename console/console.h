// The console: the one place that knows about terminals, descriptors and
// character sets. The dialogue and the result screens write texts, numbers
// and line ends, clear the screen, wait for a key and read numbers, through
// the functions below, and nothing else.
//
// A console works on two descriptors, one for the numbers read and one for
// everything written. When the output is a terminal, the screen is cleared and
// the pauses wait for a key at the controlling terminal; otherwise nothing is
// cleared and nothing waits, so a run with its output in a file or a pipe
// writes its whole transcript and ends.
//
// It is made of stages, each with a state of its own that only its file
// writes: each stage's functions take the state they own and the stages they
// use. This file's functions are where the whole console is handed to them.
#pragma once

#include "console/editing.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/screen.h"

#include <string_view>

namespace vectores {

struct console {
    output_state output;     // output.cpp, with its converter (charset.cpp)
    screen_state screen;     // screen.cpp, with terminfo.cpp
    input_state input;       // input.cpp
    keyboard_state keyboard; // keyboard.cpp, with key_queue.cpp
    editing_state editing;   // editing.cpp

    // The stages that the number reading and the line editor drive, handed
    // to them as one parameter; made once here, since numbers are read
    // often. They are this console's own, so a console is never copied.
    editing_parts parts{editing, keyboard, output, screen};

    console() = default;
    console(const console&) = delete;
    console& operator=(const console&) = delete;
};

// Sets the console up over the given descriptors: the charset from the
// locale main has set; when the output is a terminal, the clearing
// sequence, the keyboard and the signal handlers, and the line editor where
// it can be on.
void console_open(console& con, int in_fd, int out_fd);

// Writes out whatever is pending and lets the terminal go. Returns false when
// some output could not be written (output_error says why).
bool console_close(console& con);

// Why the output failed: the errno value of the write that failed, or 0.
int output_error(const console& con);

// In a batch run (the numbers from a file or a pipe, the output not to a
// terminal), how many numbers were asked for after the input had ended; 0
// in any other run, where the screen shows what happened.
int numbers_missing(const console& con);

// Texts are UTF-8 and are written in the charset of the locale. These two
// are defined here, so that the compiler puts them and the output's own
// where the screens write (mostly numbers and short texts): through one call
// more, the writing of each number cost twice as many instructions.
inline void put(console& con, std::string_view text)
{
    put(con.output, text);
}
inline void put_number(console& con, int value, int blanks = 0) // blanks (up to 8) first
{
    put_number(con.output, value, blanks);
}
void put_line_ends(console& con, int count);
void start_line(console& con); // a line end, unless the cursor is at a line start

// Writes out what is pending. A failed write ends the output for good.
void flush(console& con);

// Clears the screen and puts the cursor in the top-left corner; on a
// terminal that cannot clear, the next screen starts on a line of its own.
void clrscr(console& con);

// Waits for one keystroke, not shown, when there is a terminal to wait on.
// Pasted text is not a keystroke: it stays for the numbers.
void getch(console& con);

// Reads the next number (input.h), and throws away the rest of its line.
number_read read_number(console& con, long& value);
void discard_line(console& con);

} // namespace vectores
