// Number input: one buffer over the input descriptor, filled a line at a time
// when the input is a terminal, and the reading of C integer literals on it.
#pragma once

#include "console/editing.h"

#include <cstddef>

namespace vectores {

struct input_state {
    int fd = 0;
    bool echoed = false; // the terminal echoes each line onto the output
    bool ended = false;  // end of input seen: no read waits any more
    int ends = 0;        // reads that found the end of the input
    std::size_t len = 0, at = 0;
    char buf[4096];
};

void input_open(input_state& in, int fd, bool echoed);

// The descriptor the numbers come from, and whether the terminal echoes
// them onto the output.
int input_fd(const input_state& in);
bool input_echoed(const input_state& in);

// Reads the next number in the notation of C integer literals, through the
// line editor when it is on (parts); what is written is flushed before any
// wait for input, and a failed output counts as the end of the input.
// `number`: value holds it, saturated far beyond the range of an element.
// `not_a_number`: the characters read so far could not make one; the
//   character that showed it is left unread, and the caller is expected to
//   throw the rest of the line away (discard_line).
// `end`: the input is over, and every later read gives `end` at once.
enum class number_read { number, not_a_number, end };
number_read read_number(input_state& in, const editing_parts& parts, long& value);

// How many reads found the end of the input: each was a number asked for
// and not given.
int input_ends(const input_state& in);

// Throws away the rest of the current input line, its line end included.
void discard_line(input_state& in, const editing_parts& parts);

} // namespace vectores
