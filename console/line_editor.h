// The line editor at the number prompts, as a pure state machine: keys go in,
// the line and its cursor change. Drawing it is line_display's; reading the
// keys and writing the drawing is editing's. It is made of small records,
// each with the functions that own it: the line (edited_line), the lines
// entered earlier in the run (line_history), the text killed last
// (kill_buffer), and the line as it was before each of its last changes
// (undo_ring). Fixed arrays only.
#pragma once

#include "console/edited_line.h"
#include "console/keystroke.h"
#include "console/kill_buffer.h"
#include "console/line_history.h"
#include "console/undo_ring.h"

#include <cstddef>
#include <string_view>

namespace vectores {

// The terminal's own editing characters, as the user set them (stty); 0 for
// one that is switched off.
struct editing_keys {
    unsigned char erase = 0x7F, kill = 0x15, word_erase = 0x17, end_of_file = 0x04;
};

// What a key did, as far as the key after it cares: a kill after a kill
// joins the text it takes to what the one before took, and a typed
// character after a typed character (a pasted one after a pasted one) is
// part of the same change, for undo.
enum class editor_step : unsigned char { other, kill, typing, pasting };

struct editor_steps {
    editor_step did = editor_step::other;   // the key before this one
    editor_step doing = editor_step::other; // this one, while it is taken
};

// The editor is its line first: whatever reads or draws the line takes the
// editor as the line it holds. The rest it keeps beside it.
struct line_editor : edited_line {
    editing_keys keys;
    line_history history;
    kill_buffer killed;
    undo_ring undo;
    editor_steps steps;
    bool after_cr = false; // a pasted CR ended the last line: a LF behind it is part of that end
    bool prefix = false;   // Ctrl-X came: the next key is read with it
};

// What a key did to the line. `full`: a typed key, or the text Ctrl-Y puts
// back, that the full line cannot take, and which is not inserted (the
// terminal's bell says so). `redraw`: Ctrl-L, the line unchanged, asks for
// the screen to be written again.
enum class edit { changed, unchanged, full, line_done, end_of_input, redraw };

// The editor for a run whose characters are UTF-8, or else of the locale's
// charset.
void editor_open(line_editor& ed, bool utf8);

// The terminal's own editing characters, as the user has them now.
void editor_use_keys(line_editor& ed, const editing_keys& keys);

// Starts a new, empty line, with nothing to undo. What was killed is kept,
// for Ctrl-Y.
void editor_start(line_editor& ed);

// One key. `bytes` are the keystroke's own, for a character. A pasted key
// is text, as the same bytes in a file would be: a CR, a LF or a CR LF ends
// the line, a tab (or vertical tab, or form feed) is a blank, and every
// other byte goes into the line as it is, control bytes too (the display
// shows those as '?'). Pasted text that does not fit sets `overflowed`.
edit editor_key(line_editor& ed, key_kind kind, const unsigned char* bytes, std::size_t len, bool pasted);

// Remembers the line just ended, for Up and Down: an empty or overflowed
// one is not.
void editor_remember(line_editor& ed);

// The line's bytes as they stand, and whether pasted text did not fit in
// it: an overflowed line is refused whole, whatever it holds.
std::string_view editor_text(const line_editor& ed);
bool editor_overflowed(const line_editor& ed);

} // namespace vectores
