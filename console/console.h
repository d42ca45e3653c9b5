// The console: the one place that knows about terminals, descriptors and
// character sets. The dialogue and the result screens write texts, numbers and
// line ends (output.h), clear the screen (screen.h), wait for a key
// (keyboard.h) and read numbers (input.h), and nothing else.
//
// A console works on two descriptors, one for the numbers read and one for
// everything written. When the output is a terminal, the screen is cleared and
// the pauses wait for a key at the controlling terminal; otherwise nothing is
// cleared and nothing waits, so a run with its output in a file or a pipe
// writes its whole transcript and ends.
//
// Its state is grouped by the file that owns it: only that file writes it;
// the others ask it through the functions its header names.
#pragma once

#include "console/charset.h"
#include "console/editing.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/terminfo.h"

namespace vectores {

struct console {
    output_state output;     // output.cpp
    charset_state charset;   // charset.cpp
    screen_state screen;     // screen.cpp
    terminfo_state terminfo; // terminfo.cpp
    input_state input;       // input.cpp
    keyboard_state keyboard; // keyboard.cpp
    editing_state editing;   // editing.cpp
};

// Sets the console up over the given descriptors: the charset from the
// locale main has set; when the output is a terminal, the clearing
// sequence, the keyboard and the signal handlers.
void console_open(console& con, int in_fd, int out_fd);

// A console for text alone, such as --help or a message on standard error:
// the charset of the locale, and no terminal set up or even looked at.
void console_open_text(console& con, int out_fd);

// Writes out whatever is pending and lets the terminal go. Returns false when
// some output could not be written (output_error says why).
bool console_close(console& con);

} // namespace vectores
