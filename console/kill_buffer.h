// The text the line editor's kills took, for Ctrl-Y to put back.
#pragma once

#include "console/edited_line.h"

#include <cstddef>

namespace vectores {

// What Ctrl-U, Ctrl-K and Ctrl-W (and the terminal's kill and word-erase
// characters) took last, for Ctrl-Y: kills one after another are one text,
// in the order it had in the line. Kept for the whole run. Taken from an
// overflowed line, it may hold some of the text that did not fit, and
// brings that back with it.
struct kill_buffer {
    char text[line_capacity];
    std::size_t len = 0;
    bool overflowed = false;
};

// Takes in line[from..to) (from < to): after the kill before, when `joined`,
// before or after what that one took, as the two stood in the line
// (`backward`: this one stood before); else in place of it.
void kill_buffer_take(kill_buffer& killed, const edited_line& ed, std::size_t from, std::size_t to,
                      bool backward, bool joined);

} // namespace vectores
