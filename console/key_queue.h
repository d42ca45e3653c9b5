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
struct key_queue {
    unsigned char* bytes = nullptr; // the store, size bytes, given by its owner
    std::size_t size = 0;
    std::size_t queued = 0;
    bool in_paste = false;
    bool utf8 = true; // the keys' characters are UTF-8, else the locale's charset
};

// An empty queue over the owner's store.
void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, bool utf8);

// Where bytes read from the terminal go, and how many fit there; then how
// many were put there.
unsigned char* key_queue_room(key_queue& q, std::size_t& room);
void key_queue_added(key_queue& q, std::size_t count);

bool key_queue_has_more(const key_queue& q);
void key_queue_clear(key_queue& q);

// What a request for a key came to. Not ready: the key is not all there yet;
// wait up to wait_ms (-1: as long as it takes) for more bytes, then ask
// again, saying whether that wait ran out. The bytes taken out of the queue
// by this request: `taken` of them from `taken_at` on.
struct queue_answer {
    bool ready;
    int wait_ms;
    std::size_t taken_at, taken;
};

// The pause's keystroke: the first one that is no pasted text, taken out of
// the queue; pasted text stays where it is, for the numbers.
queue_answer key_queue_pause(key_queue& q, bool waited_out);

// The next key for the line editor, pasted or typed, taken from the front;
// the paste marks, and escape sequences inside pasted text, are taken with
// it and given to nobody.
struct input_key {
    key_kind kind;
    bool pasted;
    std::size_t len;
    unsigned char bytes[8];
};
queue_answer key_queue_next(key_queue& q, bool waited_out, input_key& key);

} // namespace vectores
