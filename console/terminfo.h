// The terminal's own control sequences, from its terminfo entry. The terminfo
// library is loaded here, at run time, and only when the output is a
// terminal: a run into a file or a pipe never pays for loading it.
#pragma once

#include <cstddef>

struct term; // the library's TERMINAL

namespace vectores {

// The library's entry points, once it is loaded, and the entry in use.
struct terminfo_state {
    bool tried = false; // the library was looked for (found or not)
    bool entry = false; // TERM has an entry, set up for the output
    term** current = nullptr;
    int (*setupterm)(const char*, int, int*) = nullptr;
    int (*use_extended_names)(bool) = nullptr;
    char* (*tiparm)(const char*, ...) = nullptr;
    int (*tputs)(const char*, int, int (*)(int)) = nullptr;
};

// The capabilities the program uses. The _by ones move by a number of cells.
// left_key is what the terminal sends for its Left key; attributes_off turns
// off every attribute (reverse, bold, a colour) another program may have left
// on; save_position and restore_position keep where the cursor stands and
// bring it back there.
enum class sequence {
    clear,
    left,
    right,
    up,
    down,
    erase_right,
    erase_below,
    left_by,
    right_by,
    up_by,
    down_by,
    left_key,
    attributes_off,
    save_position,
    restore_position
};

// Loads the library and sets up the entry that TERM names for the terminal
// on fd. False when there is no such entry, or no library to read it with.
bool terminfo_open(terminfo_state& ti, int fd);

// Whether the entry has the capability.
bool terminfo_has(const terminfo_state& ti, sequence which);

// Whether the capability begins with `prefix`, as the entry has it.
bool terminfo_begins(const terminfo_state& ti, sequence which, const char* prefix);

// The capability, for the _by ones made for n cells, copied into
// to[0..room), to be written as it is. Its length; 0 when the entry lacks it,
// when it does not fit, or when it asks for padding: a padded capability is
// never kept, but written afresh each time (terminfo_write), since its
// padding is made at the moment it is written.
std::size_t terminfo_sequence(const terminfo_state& ti, sequence which, int n, char* to, std::size_t room);

// The capability written, padding and all, however long, through
// write(to, bytes, len), at the moment of the call. Where the entry pads by
// waiting (no pad character), the library waits between two calls of
// write: each byte then comes in a call of its own, to be sent at once. False
// when the entry lacks it.
bool terminfo_write(const terminfo_state& ti, sequence which, int n,
                    void (*write)(void* to, const char* bytes, std::size_t len), void* to);

// Whether the entry pads by waiting rather than with pad characters: what is
// pending must be on its way before a padded capability is written.
bool terminfo_pads_by_waiting(const terminfo_state& ti);

} // namespace vectores
