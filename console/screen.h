// What the screen can be told to do, from the terminal's terminfo entry:
// clear itself, move the cursor for the line editor, and turn off the
// attributes another program left on.
#pragma once

#include "console/cursor_move.h"
#include "console/output.h"
#include "console/terminfo.h"

#include <cstddef>

namespace vectores {

struct screen_state {
    bool terminal = false;                              // set up for a terminal
    enum { nothing, by_entry, by_ansi } told = nothing; // how the terminal is told what to do
    std::size_t clear_len = 0;                          // 0: the terminal cannot clear, or it is no terminal
    char clear[64];
    bool clear_padded = false; // the entry's clear has padding, or is longer: written afresh each time
    // The cursor's moves, one cell or row each, erasing to the end of the
    // row, turning the attributes off, and keeping the cursor's place and
    // going back to it. With an entry: its own, and its moves by n where it
    // has them (otherwise the single move, n times). Without one: ANSI. A
    // sequence the entry pads is kept by name only, and written afresh each
    // time.
    bool moves_looked_up = false;
    bool can_move = false;
    bool by_n[4] = {}; // left, right, up, down: the entry can move by n
    // left, right, up, down, erase right, erase below, attributes off, save and restore the cursor
    std::size_t step_len[9] = {};
    bool step_afresh[9] = {}; // the entry has it, padded: written afresh
    char step[9][16];
    terminfo_state terminfo; // the entry the sequences come from
};

// Looks the sequences up, for the terminal on fd. TERM unset, empty or
// "dumb": none at all, and no terminfo library loaded. An entry without
// clear_screen: no clearing; one without the moves the line editor needs: no
// moving. No entry for TERM, or no terminfo library: the ANSI sequences that
// every current terminal knows.
void screen_open(screen_state& s, int fd);

// Clears the screen and puts the cursor in the top-left corner. On a
// terminal that cannot clear, the next screen starts on a line of its own.
// On no terminal at all (no screen_open), nothing.
void clrscr(screen_state& s, output_state& o);

// The screen cleared, for it to be written again as it stood: the record of
// the current line and of the screen's text stay. False, writing nothing,
// where the terminal cannot clear.
bool screen_clear_again(screen_state& s, output_state& o);

// Whether the terminal can move its cursor as the line editor needs (looked
// up the first time it is asked).
bool screen_can_move(screen_state& s);

// Whether the terminal's keys are the ANSI ones the editor decodes: its Left
// key sends ESC [ D or ESC O D (or the entry does not say). A VT52's do not.
bool screen_has_ansi_keys(screen_state& s);

// Whether the terminal may be asked to bracket pasted text: it takes CSI
// sequences (its erase to the end of the row is one), where an unknown
// private mode is ignored. A VT52 or a Wyse 50 would act on ESC [ itself.
bool screen_brackets_pastes(screen_state& s);

// One of the line editor's moves; n cells or rows for left, right, up and
// down. Down is the entry's parameterised move (cud) where it has one: its
// single step is often a line feed, which some terminals keep as a line end
// inside a wrapped line.
void screen_move(screen_state& s, output_state& o, cursor_move how, int n);

// Turns off the attributes another program may have left on (reverse, a
// colour), before what the program wrote is written again: the entry's
// exit_attribute_mode, or ANSI's ESC [ m. Nothing where the entry lacks it,
// or the terminal can be told nothing.
void screen_attributes_off(screen_state& s, output_state& o);

// The row above the cursor's, `width` cells wide, ended where the terminal
// may have made the cursor's row its continuation: where it can keep the
// cursor's place and go back to it, that row's last cell erased and a blank
// written there. The cursor stands at the start of its row, and is left there.
void screen_end_the_row_above(screen_state& s, output_state& o, int width);

} // namespace vectores
