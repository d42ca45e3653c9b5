// The key queue's rules. Each request decodes its keystroke afresh from where
// it starts: the decoder is cheap, and no half-decoded key is kept between a
// wait and the next request. Pasted text is another matter, as long as a
// paste may be: a pause keeps its walk over it, and the drop of a cut paste
// its part of the end mark, so that each byte is looked at once.
#include "console/key_queue.h"

#include "console/characters.h"

#include <cstring>
#include <cwchar>
#include <optional>

namespace vectores {

namespace {

// The keystroke that starts at q.bytes[at]. Complete when its last byte is
// there, when the next byte is another keystroke's, or when no more came in
// its time (waited_out, the wait it asked for having run out: then it is
// what the decoder makes of it). Otherwise false, with how long to wait for
// its next byte; nothing there yet at all is waited for without a limit.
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
    if (waited_out && wait >= 0) {
        keystroke_time_out(key);
        return true;
    }
    wait_ms = wait;
    return false;
}

// Bytes gone from the queue at or behind where a pause's walk stands: its
// positions in front of them still stand.
void drop(key_queue& q, std::size_t at, std::size_t len)
{
    std::memmove(q.bytes + at, q.bytes + at + len, q.queued - at - len);
    q.queued -= len;
}

void take(key_queue& q, std::size_t at, std::size_t len)
{
    if (at == 0) {
        q.bytes += len; // the editor takes every key from the front: a long paste costs no copying
        q.queued -= len;
    } else {
        drop(q, at, len);
    }
    q.walking = false; // its positions no longer stand
}

// The queued bytes moved to the start of the store, for room behind them.
// Positions count from the front: none moves.
void compact(key_queue& q)
{
    if (q.bytes != q.store)
        std::memmove(q.store, q.bytes, q.queued);
    q.bytes = q.store;
}

const char end_mark[] = "\033[201~";
constexpr std::size_t end_mark_len = sizeof end_mark - 1;

// How many bytes of an end mark the bytes so far end with, after one more:
// `part` of them before it. The mark's only ESC is its first byte, so a
// byte that breaks it starts it again only if it is ESC.
unsigned char end_mark_after(unsigned char part, unsigned char byte)
{
    if (byte == static_cast<unsigned char>(end_mark[part]))
        return static_cast<unsigned char>(part + 1);
    return byte == 0x1B ? 1 : 0;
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
// the terminal had sent it there; so is a cut paste whose start mark stayed.
// The queue holds no more than it keeps here, so the spare bytes have room
// for it.
void end_paste_here(key_queue& q)
{
    bool mark = !q.dropping || q.drop_keeps_mark;
    q.dropping = false;
    q.drop_mark = 0;
    if (!mark)
        return;
    compact(q);
    std::memcpy(q.bytes + q.queued, end_mark, end_mark_len);
    q.queued += end_mark_len;
}

// Where the keys queued from `at` on come to an end mark that no start mark
// opened: behind that mark, or 0 when a start mark comes first, or neither
// is there whole. A mark starts with an ESC, and an ESC always starts a
// keystroke: only the keystrokes at an ESC need decoding. Out of line, so
// that the pause's walk over a long paste stays as tight as it was.
[[gnu::noinline]] std::size_t behind_bare_end_mark(const key_queue& q, std::size_t at)
{
    while (at < q.queued) {
        const void* escape = std::memchr(q.bytes + at, 0x1B, q.queued - at);
        if (escape == nullptr)
            return 0;
        at = static_cast<std::size_t>(static_cast<const unsigned char*>(escape) - q.bytes);
        keystroke key;
        int next = 1;
        for (std::size_t i = at; i < q.queued && next > 0; ++i)
            next = keystroke_feed(key, q.bytes[i]);
        if (next > 0) // not all there yet
            return 0;
        at += key.len;
        key_kind kind = keystroke_kind(key);
        if (kind == key_kind::paste_end)
            return at;
        if (kind == key_kind::paste_begin)
            return 0;
    }
    return 0;
}

// The pause's walk has come to the end of the queue inside a paste, with the
// queue past what it keeps: the paste is cut behind its last line end within
// that, or goes whole when it has none there. What of it is still to come is
// dropped, from the end mark's bytes already come on.
void cut_paste(key_queue& q)
{
    std::size_t to = q.line_end;
    q.drop_keeps_mark = to > q.paste_text || q.paste_mark == no_mark;
    if (!q.drop_keeps_mark) {
        to = q.paste_mark;
        q.walk_in_paste = false;
    }
    q.drop_mark = q.mark_part;
    q.mark_part = 0;
    q.queued = to;
    q.walked = to;
    q.dropping = true;
    q.cut = true;
}

// A paste whose end mark the walk has just passed, longer than the queue
// keeps: cut as an open one is, behind its last line end within what is
// kept, its end mark right behind that (or the whole paste gone, marks and
// all, when it has no line end there). Nothing of it is still to come.
void cut_closed_paste(key_queue& q)
{
    std::size_t mark = q.walked - end_mark_len;
    bool keeps = q.line_end > q.paste_text || q.paste_mark == no_mark;
    std::size_t to = keeps ? q.line_end : q.paste_mark;
    std::size_t from = keeps ? mark : q.walked;
    std::memmove(q.bytes + to, q.bytes + from, q.queued - from);
    q.queued -= from - to;
    q.walked = keeps ? to + end_mark_len : to;
    q.cut = true;
}

// A pause's walk started afresh, from the front: inside a paste when the
// front is pasted text.
void start_walk(key_queue& q)
{
    q.walking = true;
    q.walked = 0;
    q.walk_in_paste = q.in_paste;
    q.paste_mark = no_mark;
    q.paste_text = q.line_end = 0;
    q.mark_part = 0;
}

// The walk from where it stands over the pasted text it meets, to the first
// byte that is no paste's: true when it stands there, false when it came to
// the end of the queue inside a paste.
bool walk_pastes(key_queue& q, bool& waited_out)
{
    for (;;) {
        if (!q.walk_in_paste)
            return true;
        while (q.walked < q.queued) {
            unsigned char b = q.bytes[q.walked++];
            q.mark_part = end_mark_after(q.mark_part, b);
            if (q.mark_part == end_mark_len)
                break;
            if ((b == '\r' || b == '\n') && q.walked <= q.kept)
                q.line_end = q.walked;
        }
        if (q.mark_part == end_mark_len) {
            q.mark_part = 0;
            q.walk_in_paste = false;
            if (q.walked - end_mark_len > q.kept) // its text came whole, past what is kept
                cut_closed_paste(q);
            continue;
        }
        if (!waited_out || q.dropping)
            return false;
        // Nothing more came: the paste is over, a part of a mark left as
        // text. One with more of it queued than is kept is cut first: the
        // end mark then goes where the cut made room.
        if (q.queued >= q.kept)
            cut_paste(q);
        end_paste_here(q);
        q.mark_part = 0;
        waited_out = false;
    }
}

// How many bytes the character of pasted text at the front has: a whole
// character of the charset, or a byte of its own. 0 when its last bytes may
// still be on their way.
std::size_t pasted_character(const key_queue& q)
{
    if (!q.utf8) {
        std::mbstate_t state{};
        std::size_t n = std::mbrtowc(nullptr, reinterpret_cast<const char*>(q.bytes), q.queued, &state);
        if (n == static_cast<std::size_t>(-2))
            return 0;
        return n == 0 || n == static_cast<std::size_t>(-1) ? 1 : n;
    }
    std::size_t n = utf8_length(q.bytes[0]);
    if (n < 2)
        return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (i == q.queued)
            return 0;
        if (!utf8_continuation(q.bytes[i]))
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

// The editor's next key in the paste at the front of the queue, `taken`
// counting the bytes it takes: one character of its text, or not ready.
// Nothing when the paste is over with no more of it: the keys after it are
// typed ones.
std::optional<queue_answer> next_in_paste(key_queue& q, bool& waited_out, std::size_t& taken, input_key& out)
{
    // Nothing more came in a quiet second: the paste is over, and what is
    // queued of it (a part of an end mark, of a character) is its last text.
    if (waited_out) {
        waited_out = false;
        if (q.queued == 0) {
            q.in_paste = false;
            return std::nullopt;
        }
        end_paste_here(q);
    }
    std::size_t mark = q.queued == 0 ? 0 : end_mark_at(q, 0);
    if (mark == end_mark_len) {
        take(q, 0, mark);
        taken += mark;
        q.in_paste = false;
        return std::nullopt;
    }
    std::size_t len = q.queued == 0 || mark > 0 ? 0 : pasted_character(q);
    if (len == 0)
        return queue_answer{.ready = false, .wait_ms = paste_quiet_ms, .taken = taken};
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
    return queue_answer{.ready = true, .taken = taken};
}

} // namespace

void key_queue_open(key_queue& q, unsigned char* store, std::size_t size, std::size_t spare, bool utf8)
{
    q = key_queue{};
    q.store = store;
    q.bytes = store;
    q.size = size;
    q.kept = size - (spare < least_spare ? least_spare : spare);
    q.utf8 = utf8;
}

unsigned char* key_queue_room(key_queue& q, std::size_t& room)
{
    compact(q);
    room = q.size - q.queued;
    if (q.dropping && q.drop_keeps_mark)
        room -= end_mark_len; // where the end mark goes when its last byte comes
    return q.bytes + q.queued;
}

void key_queue_added(key_queue& q, std::size_t count)
{
    unsigned char* came = q.bytes + q.queued;
    if (!q.dropping) {
        q.queued += count;
        return;
    }
    // Of a paste that was cut, only its end mark is kept, with what follows
    // it; a part of the mark waits in drop_mark for the rest of it.
    std::size_t i = 0;
    while (i < count && q.drop_mark < end_mark_len)
        q.drop_mark = end_mark_after(q.drop_mark, came[i++]);
    if (q.drop_mark < end_mark_len)
        return;
    q.dropping = false;
    q.drop_mark = 0;
    std::size_t mark = q.drop_keeps_mark ? end_mark_len : 0;
    std::memmove(came + mark, came + i, count - i);
    std::memcpy(came, end_mark, mark);
    q.queued += mark + count - i;
}

bool key_queue_has_more(const key_queue& q)
{
    return q.queued > 0;
}

void key_queue_clear(key_queue& q)
{
    q.bytes = q.store;
    q.queued = 0;
    q.in_paste = false;
    q.walking = false;
    q.dropping = false;
}

bool key_queue_was_cut(key_queue& q)
{
    bool cut = q.cut;
    q.cut = false;
    return cut;
}

queue_answer key_queue_pause(key_queue& q, bool waited_out)
{
    if (q.dropping && waited_out) { // no more of the cut paste came: it is over
        end_paste_here(q);
        waited_out = false;
    }
    if (!q.walking)
        start_walk(q);
    for (;;) {
        if (!walk_pastes(q, waited_out)) {
            if (q.queued >= q.kept && !q.dropping)
                cut_paste(q);
            return {.ready = false, .wait_ms = paste_quiet_ms};
        }
        keystroke key;
        int wait = -1;
        if (q.dropping) // what comes is the cut paste's, up to its end
            return {.ready = false, .wait_ms = paste_quiet_ms};
        if (!decode(q, q.walked, waited_out, key, wait))
            return {.ready = false, .wait_ms = wait, .most = 1};
        waited_out = false;
        key_kind kind = keystroke_kind(key);
        if (kind == key_kind::paste_begin) {
            q.paste_mark = q.walked;
            q.walked += key.len;
            q.paste_text = q.line_end = q.walked;
            q.walk_in_paste = true;
            continue;
        }
        // An end mark that no start mark opened ends a paste whose start
        // the queue never saw as one: a wait ended it (a paste that stalled,
        // then came on), or cut its start mark short. What came after the
        // gap was pasted. The mark is no key, and neither is any byte of that paste
        // still queued in front of it: they go with it.
        std::size_t behind =
            kind == key_kind::paste_end ? q.walked + key.len : behind_bare_end_mark(q, q.walked + key.len);
        if (behind > 0) {
            drop(q, q.walked, behind - q.walked);
            continue;
        }
        std::size_t at = q.walked;
        take(q, at, key.len);
        return {.ready = true, .taken_at = at, .taken = key.len, .first = key.bytes[0]};
    }
}

queue_answer key_queue_next(key_queue& q, bool waited_out, input_key& out)
{
    if (q.dropping && waited_out) { // no more of a cut paste came: it is over
        end_paste_here(q);
        waited_out = false;
    }
    std::size_t taken = 0;
    for (;;) {
        if (q.in_paste) {
            std::optional<queue_answer> pasted = next_in_paste(q, waited_out, taken, out);
            if (pasted)
                return *pasted;
        }
        keystroke key;
        int wait = -1;
        if (!decode(q, 0, waited_out, key, wait))
            return {.ready = false, .wait_ms = q.dropping ? paste_quiet_ms : wait, .taken = taken};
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
        return {.ready = true, .taken = taken};
    }
}

} // namespace vectores
