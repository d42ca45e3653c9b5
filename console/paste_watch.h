// Whether the terminal is still sending a paste, by the bytes read from it:
// the bracketed paste's marks looked for as the bytes come, whoever takes
// them later. For an end that comes while a paste is still arriving, so that
// what is left of it can be read and dropped rather than left to the shell.
// Pure: no descriptor, no clock.
#pragma once

#include <cstddef>

namespace vectores {

struct paste_watch {
    bool open = false;       // the last mark that came was a start mark
    unsigned char part = 0;  // bytes of a mark the bytes so far end with
    unsigned char which = 0; // the mark's last digit, once it has come: '0' starts, '1' ends
};

// Bytes read from the terminal, in the order they came.
void paste_watch_bytes(paste_watch& w, const unsigned char* bytes, std::size_t len);

// -1 when no paste is coming; else how many bytes of its end mark have come
// (a start mark cut short after its last digit counts as a paste coming).
int paste_watch_coming(const paste_watch& w);

// What is still coming of a paste when the run ends is read and dropped for
// this long at most (and no longer than a quiet second after its last byte).
constexpr int paste_drop_ms = 2000;

// How many bytes of the end mark the bytes so far end with, after one more:
// `part` of them before it; paste_end_mark_len when it is whole.
constexpr std::size_t paste_end_mark_len = 6;
unsigned char paste_end_mark_after(unsigned char part, unsigned char byte);

} // namespace vectores
