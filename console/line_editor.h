// The line editor at the number prompts, as a pure state machine: keys go in,
// the line and its cursor change. Drawing it is line_display's; reading the
// keys and writing the drawing is editing's. Fixed arrays only: the line, the
// lines entered earlier in the run, the text killed last, and the line as it
// was before each of its last changes.
#pragma once

#include "console/characters.h"
#include "console/keystroke.h"

#include <cstddef>
#include <string_view>

namespace vectores {

constexpr std::size_t line_capacity = 1024; // bytes of one line
constexpr int history_capacity = 16;        // lines remembered
constexpr int undo_capacity = 16;           // changes Ctrl-_ takes back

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

// The line as it was before a change: what undo brings back.
struct editor_snapshot {
    char line[line_capacity];
    std::size_t len = 0, cursor = 0;
    int history_at = 0; // which line of the history it was, or the one being typed
    bool overflowed = false;
};

struct line_editor {
    bool utf8 = true; // the line's bytes are UTF-8, else the locale's charset
    editing_keys keys;
    char line[line_capacity];
    std::size_t len = 0, cursor = 0; // bytes; the cursor stands before line[cursor]

    // The lines entered, oldest first, and where Up and Down have got to:
    // `history_at` says which of them is in the line: `remembered` for the
    // line being typed, kept in `typed` while an earlier one is there.
    char history[history_capacity][line_capacity];
    std::size_t history_len[history_capacity] = {};
    int remembered = 0, history_at = 0;
    char typed[line_capacity];
    std::size_t typed_len = 0;
    bool typed_overflowed = false;

    // Pasted text did not fit the line: it is refused whole, and never
    // remembered. Over once nothing of that text is left: the line emptied,
    // or another one shown in its place.
    bool overflowed = false;
    bool after_cr = false; // a pasted CR ended the last line: a LF behind it is part of that end

    // What Ctrl-U, Ctrl-K and Ctrl-W (and the terminal's kill and word-erase
    // characters) took last, for Ctrl-Y: kills one after another are one
    // text, in the order it had in the line. Kept for the whole run. Taken
    // from an overflowed line, it may hold some of the text that did not
    // fit, and brings that back with it.
    char killed[line_capacity];
    std::size_t killed_len = 0;
    bool killed_overflowed = false;

    editor_step did = editor_step::other;   // the key before this one
    editor_step doing = editor_step::other; // this one, while it is taken

    // The line before each of its last changes at this prompt, oldest
    // first, from undo[undo_oldest] on, in a ring: when it is full, the
    // oldest make room.
    editor_snapshot undo[undo_capacity];
    int undo_oldest = 0, undo_count = 0;
    bool prefix = false; // Ctrl-X came: the next key is read with it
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

// The character that starts at line[at].
character editor_character(const line_editor& ed, std::size_t at);

// The line's bytes as they stand, and whether pasted text did not fit in
// it: an overflowed line is refused whole, whatever it holds.
std::string_view editor_text(const line_editor& ed);
bool editor_overflowed(const line_editor& ed);

} // namespace vectores
