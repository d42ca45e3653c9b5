// The POSIX terminal: the one place that changes its modes, the signal
// handlers that put them back whatever ends or stops the program, and the
// terminal port the wait for keys works through (terminal_port.h).
//
// Every signal whose default ends the process, but the real-time ones, is
// handled, except those the program was started with ignored, which stay
// ignored. While key mode is on (the editor on, or a pause waiting) the wait
// has the terminal: the signals that end the run are blocked but while it
// waits, and only noted, for the wait to end the run itself; otherwise their
// handler does it: the settings put back, what is still coming of a paste
// read and dropped, what is unread thrown away, and the end by the same
// signal (or, for the first process of a PID namespace, which no default
// action ends, an exit by 128 + the signal). The program's own faults (SEGV,
// BUS, FPE, ILL, ABRT, TRAP, SYS) do the same at once, and then take their
// course. Ctrl-Z (TSTP) puts the settings back and stops, except while the
// signal keys are keys: then it is only noted, like SIGCONT and SIGWINCH.
// SIGKILL is the one signal that leaves the terminal as key mode has it;
// SIGSTOP leaves it so until the program goes on, which then sets its modes
// again.
#pragma once

#include "console/terminal_port.h"

struct termios;

namespace vectores {

// The controlling terminal: in_fd when it is that terminal, else /dev/tty,
// opened here; -1 when there is none (or it is another session's), and then
// nothing waits. A terminal that is some other session's is never put in key
// mode nor read for keys.
int terminal_open(int in_fd);
void terminal_close();

// Installs the handlers. SIGWINCH's only when `resizes` matter. Call before
// any change of mode.
void catch_signals(bool resizes);

// From now on key mode has the signal keys as keys (the line editor reads
// them, for the whole run), and asks the terminal on paste_fd (-1: not at
// all) to bracket pasted text.
void terminal_for_editing(int paste_fd);

// The port of the terminal terminal_open found.
const terminal_port& terminal_port_of_the_run();

// The settings key mode put back and will put back: the user's own.
const termios* user_settings();

// The narrowest and widest widths the resizes found since the last call (0
// and 0: none read).
void widths_seen(int& least, int& most);

} // namespace vectores
