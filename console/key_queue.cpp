// The key queue's rules. Each request decodes the queue afresh from where its
// key starts: the decoder is cheap, and the queue then holds no half-decoded
// state between a wait and the next request.
#include "console/key_queue.h"

#include "console/characters.h"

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
    if (at == 0)
        q.bytes += len; // the editor takes every key from the front: a long paste costs no copying
    else
        std::memmove(q.bytes + at, q.bytes + at + len, q.queued - at - len);
    q.queued -= len;
}

// The queued bytes moved to the start of the store, for room behind them.
void compact(key_queue& q)
{
    if (q.bytes != q.store)
        std::memmove(q.store, q.bytes, q.queued);
    q.bytes = q.store;
}

const char end_mark[] = "\033[201~";
constexpr std::size_t end_mark_len = sizeof end_mark - 1;

// The end of pasted text in the queue from `at` on: the position right after
// its closing mark, or 0 when the mark has not come yet.
std::size_t paste_end(const key_queue& q, std::size_t at)
{
    for (std::size_t i = at; i + end_mark_len <= q.queued; ++i)
        if (std::memcmp(q.bytes + i, end_mark, end_mark_len) == 0)
            return i + end_mark_len;
    return 0;
}

// How many bytes at q.bytes[at..queued) are the start of the end mark: all
// of it (end_mark_len), a part cut off by the end of the queue, or 0.
std::size_t end_mark_at(const key_queue& q, std::size_t at)
{
    std::size_t n = 0;
    while (n < end_mark_len && at + n < q.queued &&
           q.bytes[at + n] == static_cast<unsigned char>(end_mark[n]))
        ++n;
    return n == end_mark_len || at + n == q.queued ? n : 0;
}

// A paste that no end mark closed, given one at the end of the queue, as if
// the terminal had sent it there. Without room for it the paste stays open.
void end_paste_here(key_queue& q)
{
    compact(q);
    if (q.size - q.queued < end_mark_len)
        return;
    std::memcpy(q.bytes + q.queued, end_mark, end_mark_len);
    q.queued += end_mark_len;
    q.discarding = false;
}

// The queue full of pasted text from `at` on, with no end mark: the text is
// cut behind its last line end, and what comes of it is dropped.
void cut_paste(key_queue& q, std::size_t at)
{
    std::size_t cut = at;
    for (std::size_t i = q.queued; i > at; --i)
        if (q.bytes[i - 1] == '\r' || q.bytes[i - 1] == '\n') {
            cut = i;
            break;
        }
    q.queued = cut;
    q.cut_at = cut;
    q.discarding = true;
    q.cut = true;
}

// How many bytes the character of pasted text at the front has: a whole
// character of the charset, or a byte of its own. 0 when its last bytes may
// still be on their way.
std::size_t pasted_character(const key_queue& q, bool waited_out)
{
    auto lead = q.bytes[0];
    std::size_t n = q.utf8 ? utf8_length(lead)
                           : character_at(false, reinterpret_cast<const char*>(q.bytes), q.queued).len;
    if (n < 2)
        return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (i == q.queued)
            return waited_out ? 1 : 0;
        if (q.utf8 && !utf8_continuation(q.bytes[i]))
            return 1;
    }
    return n;
}

// The kind a character of pasted text has, for the editor (which takes any
// pasted key as its bytes).
key_kind pasted_kind(const unsigned char* bytes, std::size_t len)
{
    if (len == 1 && (bytes[0] < 0x20 || bytes[0] == 0x7F))
        return key_kind::control;
    return key_kind::character;
}

} // namespace

void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, bool utf8)
{
    q = key_queue{};
    q.store = store;
    q.bytes = store;
    q.size = size;
    q.utf8 = utf8;
}

unsigned char* key_queue_room(key_queue& q, std::size_t& room)
{
    compact(q);
    room = q.size - q.queued;
    return q.bytes + q.queued;
}

void key_queue_added(key_queue& q, std::size_t count)
{
    q.queued += count;
    if (!q.discarding)
        return;
    // Of a paste that was cut, only its end mark is kept, with what follows
    // it; a part of the mark at the end waits for the rest of it.
    std::size_t from = q.queued;
    for (std::size_t i = q.cut_at; i < q.queued; ++i)
        if (end_mark_at(q, i) > 0) {
            from = i;
            break;
        }
    q.discarding = end_mark_at(q, from) < end_mark_len;
    std::memmove(q.bytes + q.cut_at, q.bytes + from, q.queued - from);
    q.queued = q.cut_at + (q.queued - from);
}

bool key_queue_has_more(const key_queue& q)
{
    return q.queued > 0;
}

void key_queue_clear(key_queue& q)
{
    q.bytes = q.store;
    q.queued = 0;
    q.discarding = false;
}

bool key_queue_was_cut(key_queue& q)
{
    bool cut = q.cut;
    q.cut = false;
    return cut;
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
            if (waited_out) { // nothing more came: the paste is over
                end_paste_here(q);
                waited_out = false;
                continue;
            }
            if (q.queued == q.size)
                cut_paste(q, at);
            return {false, paste_quiet_ms, 0, 0, 0};
        }
        keystroke key;
        int wait = -1;
        if (!decode(q, at, waited_out, key, wait))
            return {false, wait, 0, 0, 1};
        if (keystroke_kind(key) == key_kind::paste_begin) {
            at += key.len;
            pasted = true;
            continue;
        }
        take(q, at, key.len);
        return {true, 0, at, key.len, 0};
    }
}

queue_answer key_queue_next(key_queue& q, bool waited_out, input_key& out)
{
    std::size_t taken = 0;
    for (;;) {
        if (q.in_paste) {
            std::size_t mark = q.queued == 0 ? 0 : end_mark_at(q, 0);
            if (mark == end_mark_len) {
                take(q, 0, mark);
                taken += mark;
                q.in_paste = false;
                continue;
            }
            if (q.queued == 0 && waited_out) { // nothing more came: the paste is over
                q.in_paste = false;
                waited_out = false;
                continue;
            }
            std::size_t len =
                q.queued == 0 || (mark > 0 && !waited_out) ? 0 : pasted_character(q, waited_out);
            if (len == 0)
                return {false, paste_quiet_ms, 0, taken, 0};
            out.kind = pasted_kind(q.bytes, len);
            out.pasted = true;
            out.len = len;
            std::memcpy(out.bytes, q.bytes, len);
            take(q, 0, len);
            taken += len;
            if (end_mark_at(q, 0) == end_mark_len) { // the paste's end, taken with its last character
                take(q, 0, end_mark_len);
                taken += end_mark_len;
                q.in_paste = false;
            }
            return {true, 0, 0, taken, 0};
        }
        keystroke key;
        int wait = -1;
        if (!decode(q, 0, waited_out, key, wait))
            return {false, wait, 0, taken, 0};
        key_kind kind = keystroke_kind(key);
        take(q, 0, key.len);
        taken += key.len;
        waited_out = false; // the wait that ran out was that key's
        if (kind == key_kind::paste_begin || kind == key_kind::paste_end) {
            q.in_paste = kind == key_kind::paste_begin;
            continue;
        }
        out.kind = kind;
        out.pasted = false;
        out.len = key.len < sizeof out.bytes ? key.len : sizeof out.bytes;
        std::memcpy(out.bytes, key.bytes, out.len);
        return {true, 0, 0, taken, 0};
    }
}

} // namespace vectores
