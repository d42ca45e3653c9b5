// The keys typed and pasted, queued in the order they came, and the rules for
// taking them: a pause takes the first keystroke that is no pasted text, the
// line editor takes every key from the front and never a byte more than the
// key's own. Pure: no descriptor, no clock. The bytes come in from whoever
// reads the terminal, and time comes in as an answer: when the queue asks to
// wait for more bytes, the caller says whether that wait ran out.
#pragma once

#include "console/keystroke.h"

#include <cstddef>

namespace vectores {

// With the terminal's bracketed paste, pasted text is one item in the queue,
// marked by the sequences the terminal puts around it; in_paste says that
// the front of the queue is pasted text whose opening mark has been taken.
// Pasted text is text: it is taken a character at a time, escape bytes and
// all, never decoded into keys, up to the first end mark. A paste whose end
// mark does not come within paste_quiet_ms of its last byte counts as
// ended there.
//
// Pasted text that a pause leaves in the queue can fill it: then the paste
// is cut at its last line end (never the front, never part of a number),
// and the rest of it is dropped as it comes, up to its end mark.
struct key_queue {
    unsigned char* store = nullptr; // size bytes, given by its owner
    std::size_t size = 0;
    unsigned char* bytes = nullptr; // the queue's front, in the store: taking from it moves no byte
    std::size_t queued = 0;         // bytes from the front on
    bool in_paste = false;
    bool utf8 = true;        // the keys' characters are UTF-8, else the locale's charset
    bool discarding = false; // the paste was cut: what comes of it up to its end mark is dropped
    std::size_t cut_at = 0;  // where it was cut
    bool cut = false;        // a cut not yet said
};

constexpr int paste_quiet_ms = quiet_link_ms;

// An empty queue over the owner's store.
void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, bool utf8);

// Where bytes read from the terminal go, and how many fit there; then how
// many were put there.
unsigned char* key_queue_room(key_queue& q, std::size_t& room);
void key_queue_added(key_queue& q, std::size_t count);

bool key_queue_has_more(const key_queue& q);
void key_queue_clear(key_queue& q);

// Whether pasted text was cut since the last call, to be said on the screen.
bool key_queue_was_cut(key_queue& q);

// What a request for a key came to. Not ready: the key is not all there yet;
// wait up to wait_ms (-1: as long as it takes) for more bytes, reading no
// more than `most` of them (0: as many as there is room for), then ask
// again, saying whether that wait ran out. The bytes taken out of the queue
// by this request: `taken` of them from `taken_at` on.
struct queue_answer {
    bool ready;
    int wait_ms;
    std::size_t taken_at, taken;
    std::size_t most = 0;
};

// The pause's keystroke: the first one that is no pasted text, taken out of
// the queue; pasted text stays where it is, for the numbers. It asks for its
// bytes one at a time: what is typed after it stays in the terminal.
queue_answer key_queue_pause(key_queue& q, bool waited_out);

// The next key for the line editor, pasted or typed, taken from the front:
// a typed keystroke, or one character of pasted text. The paste marks are
// taken with it and given to nobody; an end mark right behind the last
// pasted character is taken at once, so that the editor, seeing nothing
// more queued, draws the line.
struct input_key {
    key_kind kind;
    bool pasted;
    std::size_t len;
    unsigned char bytes[8];
};
queue_answer key_queue_next(key_queue& q, bool waited_out, input_key& key);

} // namespace vectores
