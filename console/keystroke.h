// One keystroke as the bytes a terminal sends for it: a plain byte, a
// multi-byte character, or an escape sequence for an arrow or function key.
// Fed one byte at a time, so that it can be tested without a terminal.
#pragma once

#include <cstddef>
#include <cwchar>

namespace vectores {

// A link that sends nothing for this long has sent all it will of what it
// was sending: the rest of an escape sequence once ESC [ has come, or the end
// of pasted text. Longer gaps, as on a link that stalls, are beyond it.
constexpr int quiet_link_ms = 1000;

struct keystroke {
    bool utf8 = true; // the terminal speaks UTF-8 (else: the locale's charset)
    int state = 0;
    int pending = 0; // continuation bytes still due for a UTF-8 character
    std::mbstate_t mb{};
    int number = -1;   // an escape sequence's first parameter, -1 for none
    int modifier = -1; // its second, which says Shift, Alt or Ctrl (ESC [ 1 ; 5 D), -1 for none
    int numbers = 0;   // how many parameters it has
    unsigned char last = 0;
    std::size_t len = 0; // the bytes taken, the first `sizeof bytes` of them kept
    unsigned char bytes[8] = {};
};

// Takes the next byte of a keystroke. Returns 0 when the keystroke is
// complete, or else how many milliseconds to wait for its next byte; when
// none comes in that time, the keystroke is over all the same. Returns -1
// when the keystroke was over before this byte, which is not part of it: an
// ESC is never part of a keystroke begun before it. An escape sequence is
// over after 32 bytes, whatever follows: no run of bytes makes one endless
// keystroke.
int keystroke_feed(keystroke& key, unsigned char byte);

// The wait for the keystroke's next byte ran out: it is over as it stands.
// A paste's mark cut short after ESC [ 2, though, is no key at all (no key
// is those bytes alone): a mark split for that long is text, and so the
// keystroke is then its ESC alone, as if the link had stopped right after
// it, and each byte after the ESC is a key of its own.
void keystroke_time_out(keystroke& key);

// What a complete keystroke is.
enum class key_kind {
    character, // a character of the locale's charset, printable: its bytes are key.bytes
    control,   // one byte below 0x20, or DEL (0x7F): key.bytes[0]
    up,
    down,
    left,
    right,
    home,
    end,
    remove,      // Delete
    word_left,   // Ctrl-Left or Alt-B: to the start of the number before
    word_right,  // Ctrl-Right or Alt-F: to the start of the next number
    paste_begin, // the terminal's bracketed paste: what follows was pasted...
    paste_end,   // ...up to here
    other        // a function key, Escape alone, Alt with another key, another modified arrow
};
key_kind keystroke_kind(const keystroke& key);

} // namespace vectores
