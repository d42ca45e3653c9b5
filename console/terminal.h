// The terminal's modes: the one place that changes them, and the signal
// handlers that put them back whatever ends or stops the program.
#pragma once

namespace vectores {

// Installs the handlers for the signals that end or stop the program, except
// those the program was started with ignored. Call before any mode changes.
void catch_signals();

// Key mode on the terminal fd: no echo, no line editing, one byte per read;
// the signal keys still work. Typed-ahead input is kept. Returns false when
// fd is not a terminal.
bool enter_key_mode(int fd);

// Puts back the settings enter_key_mode found.
void leave_key_mode();

} // namespace vectores
