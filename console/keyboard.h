// The keyboard: keystrokes read from the controlling terminal, even when the
// numbers come from elsewhere, into the key queue that the pauses and the
// line editor share, and the waits for them.
#pragma once

#include "console/key_queue.h"
#include "console/output.h"
#include "console/paste_watch.h"
#include "console/screen.h"
#include "console/terminal_port.h"
#include "console/waiting.h"

#include <cstddef>

namespace vectores {

struct keyboard_state {
    const terminal_port* port = nullptr; // the terminal the keys come from; none: no pause waits
    wait_state wait;                     // where the wait stands (waiting.h)
    signal_keys signals;                 // the user's signal keys, as key mode last found them
    paste_watch watch;                   // whether the terminal is still sending a paste
    key_queue queue;                     // over a store of keyboard.cpp's
};

// Keys from the terminal behind the port (nullptr: no terminal, and the
// pauses will not wait). The keys' characters are UTF-8, or else of the
// locale's charset.
void keyboard_open(keyboard_state& k, const terminal_port* port, bool utf8);

// Key mode left, and what was typed ahead and never read let go with the run.
void keyboard_close(keyboard_state& k);

// From now on key mode lasts the whole run: the line editor reads every key,
// the terminal's signal keys among them. Returns false when the terminal
// cannot be put in key mode, or can never be had.
bool keyboard_for_editing(keyboard_state& k);

// Waits for one keystroke, not shown, when the output is a terminal that
// still takes what is written and there is a terminal to wait on; what is
// written so far is flushed first. Pasted text is not a keystroke: it stays
// for the numbers (a line on the screen says so when it did not all fit).
// With the editor on, a stop meanwhile has the current line (the pause's
// prompt) written again on the screen, and the terminal's signal keys are
// no pause's keystroke: they do what the terminal does for them. What is
// typed after the keystroke stays in the terminal: after the last pause,
// for the shell.
void getch(keyboard_state& k, output_state& o, screen_state& s);

// The next key for the line editor, pasted or typed; or the wait for it cut
// by a resize, by a resume after a stop, or by the terminal gone. A typed
// signal key is no key: it does what the terminal does for it.
enum class key_event { key, resized, resumed, gone };
key_event next_key(keyboard_state& k, input_key& key);

// Whether a whole key is already queued, so that drawing can wait for it.
bool keyboard_has_more(const keyboard_state& k);

} // namespace vectores
