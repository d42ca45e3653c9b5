// The key queue's rules. Each request decodes the queue afresh from where its
// key starts: the decoder is cheap, and the queue then holds no half-decoded
// state between a wait and the next request.
#include "console/key_queue.h"

#include <cstring>

namespace vectores {

namespace {

// The keystroke that starts at q.bytes[at]. Complete when its last byte is
// there, when the next byte is another keystroke's, or when no more came in
// its time (waited_out, the wait it asked for having run out). Otherwise
// false, with how long to wait for its next byte; nothing there yet at all
// is waited for without a limit.
bool decode(const key_queue& q, std::size_t at, bool waited_out, keystroke& key, int& wait_ms)
{
    key = keystroke{};
    key.utf8 = q.utf8;
    int wait = -1;
    for (std::size_t i = at; i < q.queued; ++i) {
        int next = keystroke_feed(key, q.bytes[i]);
        if (next <= 0) // complete, or that byte is the next keystroke's
            return true;
        wait = next;
    }
    if (waited_out && wait >= 0)
        return true;
    wait_ms = wait;
    return false;
}

void take(key_queue& q, std::size_t at, std::size_t len)
{
    std::memmove(q.bytes + at, q.bytes + at + len, q.queued - at - len);
    q.queued -= len;
}

// The end of pasted text in the queue from `at` on: the position right after
// its closing mark, or 0 when the mark has not come yet.
std::size_t paste_end(const key_queue& q, std::size_t at)
{
    static const char mark[] = "\033[201~";
    const std::size_t len = sizeof mark - 1;
    for (std::size_t i = at; i + len <= q.queued; ++i)
        if (std::memcmp(q.bytes + i, mark, len) == 0)
            return i + len;
    return 0;
}

} // namespace

void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, bool utf8)
{
    q = key_queue{};
    q.bytes = store;
    q.size = size;
    q.utf8 = utf8;
}

unsigned char* key_queue_room(key_queue& q, std::size_t& room)
{
    room = q.size - q.queued;
    return q.bytes + q.queued;
}

void key_queue_added(key_queue& q, std::size_t count)
{
    q.queued += count;
}

bool key_queue_has_more(const key_queue& q)
{
    return q.queued > 0;
}

void key_queue_clear(key_queue& q)
{
    q.queued = 0;
}

queue_answer key_queue_pause(key_queue& q, bool waited_out)
{
    std::size_t at = 0;
    bool pasted = q.in_paste;
    for (;;) {
        if (pasted) {
            std::size_t end = paste_end(q, at);
            if (end != 0) {
                at = end;
                pasted = false;
                continue;
            }
            if (q.queued == q.size)
                q.queued = at; // pasted text longer than the queue: what did not fit is dropped
            return {false, -1, 0, 0};
        }
        keystroke key;
        int wait = -1;
        if (!decode(q, at, waited_out, key, wait))
            return {false, wait, 0, 0};
        if (keystroke_kind(key) == key_kind::paste_begin) {
            at += key.len;
            pasted = true;
            continue;
        }
        take(q, at, key.len);
        return {true, 0, at, key.len};
    }
}

queue_answer key_queue_next(key_queue& q, bool waited_out, input_key& out)
{
    std::size_t taken = 0;
    for (;;) {
        keystroke key;
        int wait = -1;
        if (!decode(q, 0, waited_out, key, wait))
            return {false, wait, 0, taken};
        key_kind kind = keystroke_kind(key);
        take(q, 0, key.len);
        taken += key.len;
        waited_out = false; // the wait that ran out was that key's
        if (kind == key_kind::paste_begin || kind == key_kind::paste_end) {
            q.in_paste = kind == key_kind::paste_begin;
            continue;
        }
        if (q.in_paste && kind != key_kind::character && kind != key_kind::control)
            continue; // an escape sequence in pasted text: nothing to type
        out.kind = kind;
        out.pasted = q.in_paste;
        out.len = key.len < sizeof out.bytes ? key.len : sizeof out.bytes;
        std::memcpy(out.bytes, key.bytes, out.len);
        return {true, 0, 0, taken};
    }
}

} // namespace vectores
