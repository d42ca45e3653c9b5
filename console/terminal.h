// The terminal's modes: the one place that changes them, and the signal
// handlers that put them back whatever ends or stops the program.
//
// The handlers of the signals that end the program (INT, TERM, HUP, QUIT)
// put the settings back at once and throw away what the run left unread on
// the terminal; those of the program's own faults (SEGV, BUS, FPE, ILL,
// ABRT) put the settings back and let the fault take its course. Ctrl-Z
// (TSTP) puts them back and stops, except while the terminal's signal keys
// are keys: then it only notes that it came, for the waiting loop. SIGCONT
// and SIGWINCH only note that they came. The noted signals are blocked
// except while the program waits in wait_for_input, which then returns, and
// its caller does the rest. SIGKILL is the one signal that leaves the
// terminal as key mode has it.
#pragma once

struct termios;

namespace vectores {

// Installs the handlers, except for the ending signals the program was
// started with ignored, which stay ignored; SIGWINCH's only when `resizes`
// matter. Call before any change of mode.
void catch_signals(bool resizes);

// Key mode on the terminal fd: no echo, no line editing, no flow control,
// one byte per read, and what was typed ahead is kept. The terminal's signal
// keys still work, unless signal_keys: then they come in as keys, for
// signal_of_key. The settings are read afresh each time, since the user may
// have changed them while the program was stopped. With paste_fd, the
// terminal is also asked (on that descriptor) to bracket pasted text, for as
// long as key mode lasts. True when key mode is on (also when it already
// was); false when fd is not a terminal.
bool enter_key_mode(int fd, int paste_fd = -1, bool signal_keys = false);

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
// it back. Returns true once the process has been continued, or in the
// foreground already; false when the terminal can never be had: it hung up,
// or the group cannot be stopped (an orphaned group, which no shell brings
// back).
bool wait_for_foreground(int fd);

// Throws away what is unread on the terminal fd.
void discard_unread(int fd);

// With the signal keys as keys: the signal (SIGINT, SIGQUIT or SIGTSTP) of a
// typed byte that is the terminal's intr, quit or susp character as the user
// set it (stty), or 0 for any other byte, or when they are no keys now.
int signal_of_key(unsigned char byte);

// Does what the terminal does for its signal key: key mode left, what is
// unread on the terminal thrown away (except for a stop, which keeps it for
// after fg), and the signal sent to the terminal's foreground process group,
// this process among them. Returns only when that did not end the process:
// after a stop, once continued, or when the signal is ignored.
void signal_as_the_terminal(int fd, int sig);

// Whether SIGTSTP came from outside, noted, since the last call; and the stop
// it asks for, once the caller has read what the terminal holds for the run.
bool take_stop_asked();
void stop_here();

// Waits until fd has input (fd -1: only for a signal) or timeout_ms have
// passed (-1: no limit). A signal that only notes its coming ends the wait.
enum class woke { input, timeout, signal };
woke wait_for_input(int fd, int timeout_ms);

// Whether SIGCONT came since the last call: the process was stopped and
// goes on, maybe in the background, maybe after the user changed settings.
bool take_resumed();

// Whether SIGWINCH came since the last call: the terminal has a new size.
bool take_resized();

// The narrowest and widest widths the resizes found since the last call (0
// and 0: none read).
void widths_seen(int& least, int& most);

} // namespace vectores
