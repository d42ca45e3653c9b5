// The terminal's modes: the one place that changes them, and the signal
// handlers that put them back whatever ends or stops the program.
//
// The handlers of the signals that end the program (INT, TERM, HUP, QUIT)
// and of Ctrl-Z (TSTP) put the settings back at once. SIGCONT and SIGWINCH
// only note that they came: they are blocked except while the program waits
// in wait_for_input, which then returns, and its caller does the rest.
#pragma once

struct termios;

namespace vectores {

// Installs the handlers, except for the ending signals the program was
// started with ignored, which stay ignored; SIGWINCH's only when `resizes`
// matter. Call before any change of mode.
void catch_signals(bool resizes);

// Key mode on the terminal fd: no echo, no line editing, no flow control,
// one byte per read; the signal keys still work, and what was typed ahead is
// kept. The settings are read afresh each time, since the user may have
// changed them while the program was stopped. With paste_fd, the terminal is
// also asked (on that descriptor) to bracket pasted text, for as long as key
// mode lasts. True when key mode is on (also when it already was); false
// when fd is not a terminal.
bool enter_key_mode(int fd, int paste_fd = -1);

// Puts back the settings enter_key_mode found, and ends bracketed paste, if
// key mode is on.
void leave_key_mode();

// Whether key mode is on. A stop (Ctrl-Z) turns it off behind the
// program's back, after putting the settings back.
bool in_key_mode();

// The settings key mode put back and will put back: the user's own.
const termios* user_settings();

// Whether the process is in the terminal's foreground, where it may change
// the settings and read keys.
bool in_foreground(int fd);

// For a process that needs its terminal while in the background: stops the
// process group, as the terminal itself stops a background job that reads
// from it, so that the shell's fg (which continues only a stopped job) brings
// it back. Returns once the process has been continued, or after a while
// when the group cannot be stopped (an orphaned group).
void wait_for_foreground(int fd);

// Waits until fd has input (fd -1: only for a signal) or timeout_ms have
// passed (-1: no limit). A signal that only notes its coming ends the wait.
enum class woke { input, timeout, signal };
woke wait_for_input(int fd, int timeout_ms);

// Whether SIGCONT came since the last call: the process was stopped and
// goes on, maybe in the background, maybe after the user changed settings.
bool take_resumed();

// Whether SIGWINCH came since the last call: the terminal has a new size.
bool take_resized();

} // namespace vectores
