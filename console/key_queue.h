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
// ended there, and so does an end mark whose bytes stop coming for that
// long; a longer gap inside a mark makes it text (a documented limit), and
// what comes after the gap is typed. When the rest of such a paste comes
// later, its end mark is one that no start mark opened: nobody's key. The
// editor drops it, having taken what came before it as typed; a pause
// drops it and, with it, what of that paste is still queued in front of
// it, from where the pause's key would be.
//
// Pasted text that a pause leaves in the queue can fill it. The queue keeps
// at most `kept` bytes then: the paste is cut behind its last line end
// within them (never in a line, so never in a number; when it has none
// there, the whole paste goes, its marks too), the rest of it is dropped as
// it comes, up to its end mark, and the cut is said once. The store's last
// `spare` bytes are never filled by kept text: after a cut they take the
// end mark, the keys behind it, and the dropped bytes as they are read, so
// that a request that waits always has room for what it waits for.
//
// Whatever the order of the calls, and whatever they say of the waits, no
// byte is written past the store (as long as no read brings more than the
// room it was given): a paste that a wait ends while more of it is queued
// than is kept is cut first, and the end mark put behind it goes where the
// cut made room.
struct key_queue {
    unsigned char* store = nullptr; // size bytes, given by its owner
    std::size_t size = 0;
    std::size_t kept = 0;           // size less the spare
    unsigned char* bytes = nullptr; // the queue's front, in the store: taking from it moves no byte
    std::size_t queued = 0;         // bytes from the front on
    bool in_paste = false;
    bool utf8 = true; // the keys' characters are UTF-8, else the locale's charset

    // A pause's walk over the pasted text in front of its key, kept from one
    // of its requests to the next so that each byte is looked at once. The
    // positions count from the front; anything that takes from the queue
    // ends the walk, and the next pause starts one afresh.
    bool walking = false;
    std::size_t walked = 0;      // bytes from the front that are pasted text, marks and all
    bool walk_in_paste = false;  // the walk stands inside a paste
    std::size_t paste_mark = 0;  // where that paste's start mark is (no_mark: taken before the walk)
    std::size_t paste_text = 0;  // where its text starts
    std::size_t line_end = 0;    // behind its last line end within `kept`, or paste_text
    unsigned char mark_part = 0; // the last bytes walked that begin an end mark

    // A paste cut at a pause: what comes of it is dropped up to its end mark.
    bool dropping = false;
    bool drop_keeps_mark = false; // the end mark goes in when it comes: its start stayed
    unsigned char drop_mark = 0;  // bytes of the end mark come among the dropped
    bool cut = false;             // a cut not yet said
};

constexpr int paste_quiet_ms = quiet_link_ms;
constexpr std::size_t no_mark = static_cast<std::size_t>(-1);
constexpr std::size_t least_spare = 64; // an end mark, the longest keystroke, and more

// An empty queue over the owner's store, whose last `spare` bytes (at least
// least_spare) kept pasted text never fills.
void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, std::size_t spare, bool utf8);

// Where bytes read from the terminal go, and how many fit there; then how
// many were put there. While a request is not ready the room is never 0.
unsigned char* key_queue_room(key_queue& q, std::size_t& room);
void key_queue_added(key_queue& q, std::size_t count);

bool key_queue_has_more(const key_queue& q);
void key_queue_clear(key_queue& q);

// Whether pasted text was cut since the last call, to be said on the screen:
// once for each paste cut.
bool key_queue_was_cut(key_queue& q);

// What a request for a key came to. Not ready: the key is not all there yet;
// wait up to wait_ms (-1: as long as it takes) for more bytes, reading no
// more than `most` of them (0: as many as there is room for), then ask
// again, saying whether that wait ran out. The bytes taken out of the queue
// by this request: `taken` of them from `taken_at` on.
struct queue_answer {
    bool ready = false;
    int wait_ms = 0;
    std::size_t taken_at = 0, taken = 0;
    std::size_t most = 0;
    unsigned char first = 0; // a pause's keystroke: its first byte
};

// The pause's keystroke: the first one that is no pasted text, taken out of
// the queue; pasted text stays where it is, for the numbers, and the rest
// of a paste that a wait ended goes where its bare end mark is queued. It
// asks for its bytes one at a time: what is typed after it stays in the
// terminal.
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
