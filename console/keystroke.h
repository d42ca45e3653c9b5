// One keystroke as the bytes a terminal sends for it: a plain byte, a
// multi-byte character, or an escape sequence for an arrow or function key.
// Fed one byte at a time, so that it can be tested without a terminal.
#pragma once

#include <cwchar>

namespace vectores {

struct keystroke {
    bool utf8 = true; // the terminal speaks UTF-8 (else: the locale's charset)
    int state = 0;
    int pending = 0; // continuation bytes still due for a UTF-8 character
    std::mbstate_t mb{};
};

// Takes the next byte of a keystroke. Returns 0 when the keystroke is
// complete, or else how many milliseconds to wait for its next byte; when
// none comes in that time, the keystroke is over all the same.
int keystroke_feed(keystroke& key, unsigned char byte);

} // namespace vectores
