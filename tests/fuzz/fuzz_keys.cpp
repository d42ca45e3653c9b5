// Fuzzing the key queue at its limits, with the key decoder and the line
// editor. The input is a script of what the terminal sends (typed keys,
// pasted text, its marks, a part of an end mark as text, an ESC or ESC O
// right before a start mark) and of what asks for keys (a pause, the editor
// reading a line), over a store small enough for the script to fill. What
// the terminal sent waits in the harness until a request that is not ready
// asks for more; then the script says how much one read brings (a byte, up
// to the room, never more than the request's `most`), or that the wait the
// request asked for ran out, where it had one: nothing came in its time,
// and what the terminal sent and no read brought yet was slow on its way.
//
// A copy of the queue is kept beside it, each byte with what it is to the
// queue: a typed key's (with the key's length, where it is known), a byte
// that a wait made typed (the rest of a paste that a wait ended, or a mark
// that a wait broke), pasted text, or a mark's. After every request:
//   (a) a request that is not ready leaves room, the room the rules say;
//   (b) a pause takes the first typed key behind the pasted text in front,
//       one whole key and no pasted byte, and waits only while that key is
//       not all there;
//   (c) what is left is the copy less what the request took, and no byte
//       is lost or reordered but by a cut: a pause that comes to the end of
//       the queue inside a paste, `kept` bytes or more queued, leaves it up
//       to the paste's last line end within them, or without the paste,
//       marks and all, when it has none there; the rest of the paste is
//       dropped as it comes, up to its end mark, however its reads split
//       it, and the end mark goes in when its start stayed; or by a pause
//       that meets an end mark no start mark opened, which goes with the
//       keys in front of it from the pause's own on;
//   (d) the cut is said once, right then, and never for a paste that fit;
//   (e) so the keys typed behind a cut paste's end mark reach the pause
//       whole, however the reads split the mark and them;
// and the editor takes one key at a time from the front, a typed key whole
// or one character of pasted text, with nothing but whole marks beside it.
#include "console/characters.h"
#include "console/key_queue.h"
#include "console/line_editor.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using namespace vectores;

// Typed keys, each whole: what a pause or the editor takes one of. None is
// a lone ESC (told from a sequence only by time) and none starts with '~'.
const std::string_view typed_keys[] = {
    "0",
    "1",
    "\x19", // Ctrl-Y
    "\x1f", // Ctrl-_
    "\x18", // Ctrl-X
    "\x0c", // Ctrl-L
    " ",
    "x",
    "\r",
    "\n",
    "\t",
    "\x7f",
    "\x08",
    "\x01",
    "\x05",
    "\x0b",
    "\x15",
    "\x17",
    "\x04",
    "\x03",
    "\x1b[D",
    "\x1b[C",
    "\x1b[A",
    "\x0e", // Ctrl-N
    "\x1bOD",
    "\x1b[3~",
    "\x1b[1;5D",
    "\033b", // Alt-B
    "\x1b[15~",
    "\xc3\xb1",
    "\x10", // Ctrl-P
    "\xe6\x97\xa5",
};
const std::string_view paste_on = "\x1b[200~";
const std::string_view paste_off = "\x1b[201~";
constexpr std::size_t mark_len = 6;

// What a byte is: in the terminal's bytes, what the terminal meant; in the
// copy of the queue, what it is to the queue.
enum class from : unsigned char {
    typed, // a typed key's: `len` at its first byte, the key's length
    loose, // typed to the queue, where its keys start is not known
    text,  // pasted text
    start, // a paste's start mark, `len` its index in the mark
    end,   // an end mark, the same
};

struct byte_from {
    unsigned char byte;
    from kind;
    unsigned char len;
};

// A broken rule says which check it broke.
void check(bool holds, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_keys.cpp:%u: a rule of the key queue broken\n", line);
    __builtin_trap();
}

std::vector<unsigned char> store;
std::size_t kept = 0;
key_queue q;
line_editor editor;

// The terminal's bytes not read yet, from `next` on.
std::vector<byte_from> pending;
std::size_t next = 0;
bool script_paste = false; // the script has sent a start mark and no end mark

// The queue as it should be: its bytes, where its front stands, and how
// the bytes still to come are to be taken. A wait that ends a paste or
// breaks a mark makes the bytes the terminal meant otherwise to the queue
// from there on: `queue_in` says whether the queue stands in a paste where
// the next byte comes, `broken` that the rest of the mark now coming is no
// mark.
std::vector<byte_from> copy;
bool front_in = false; // the editor took a start mark and not yet its end
bool dropping = false, drop_keeps_mark = false;
bool queue_in = false, broken = false;

// A byte as the queue will see it when it comes.
byte_from as_seen(byte_from b)
{
    byte_from seen = {b.byte, b.kind, b.len};
    auto neither = [] { return queue_in ? from::text : from::loose; };
    switch (b.kind) {
    case from::typed:
        if (queue_in)
            seen = {b.byte, from::text, 0};
        break;
    case from::text:
        if (!queue_in)
            seen = {b.byte, from::loose, 0};
        break;
    case from::start:
        if (broken || queue_in)
            seen = {b.byte, neither(), 0};
        if (b.len == mark_len - 1) {
            queue_in = queue_in || !broken;
            broken = false;
        }
        break;
    case from::end: // with no paste open, a mark still: one that no start mark opened
        if (broken)
            seen = {b.byte, neither(), 0};
        if (b.len == mark_len - 1) {
            queue_in = queue_in && broken;
            broken = false;
        }
        break;
    default:
        break;
    }
    return seen;
}

std::size_t room_expected()
{
    return store.size() - copy.size() - (dropping && drop_keeps_mark ? mark_len : 0);
}

void append_end_mark()
{
    for (std::size_t i = 0; i < mark_len; ++i)
        copy.push_back({static_cast<unsigned char>(paste_off[i]), from::end, static_cast<unsigned char>(i)});
}

// One read of up to `count` bytes, as keyboard.cpp reads them: into the room
// the queue gives, never more than `most`.
void read_bytes(std::size_t count, std::size_t most)
{
    std::size_t room = 0;
    unsigned char* to = key_queue_room(q, room);
    check(room == room_expected());
    check(room > 0); // (a)
    if (most > 0 && count > most)
        count = most;
    if (count > room)
        count = room;
    if (count > pending.size() - next)
        count = pending.size() - next;
    for (std::size_t i = 0; i < count; ++i) {
        byte_from b = as_seen(pending[next + i]);
        to[i] = b.byte;
        if (!dropping) {
            copy.push_back(b);
        } else if (b.kind == from::end &&
                   b.len == mark_len - 1) { // the cut paste's end, matched across reads
            dropping = false;
            if (drop_keeps_mark)
                append_end_mark();
        }
    }
    next += count;
    key_queue_added(q, count);
}

// The queue's bytes are the copy's.
void same_as_the_copy()
{
    check(q.queued == copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i)
        check(q.bytes[i] == copy[i].byte);
}

void took(const queue_answer& a)
{
    check(a.taken_at + a.taken <= copy.size());
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(a.taken_at),
               copy.begin() + static_cast<std::ptrdiff_t>(a.taken_at + a.taken));
    same_as_the_copy();
}

// The pasted text in front of a pause's key, as the pause walks it: where
// the first typed byte is (none: `first` is the size), and whether the walk
// ends inside a paste, which starts at `mark` (no_mark: the editor took
// it) and has its text from `text` on.
struct walk {
    std::size_t first, mark = no_mark, text = 0;
    bool open;
};

walk walk_to_the_key()
{
    walk w{copy.size(), no_mark, 0, front_in};
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const byte_from& b = copy[i];
        if (b.kind == from::typed || b.kind == from::loose || (b.kind == from::end && !w.open)) {
            w.first = i;
            w.open = false;
            return w;
        }
        if (b.kind == from::start && b.len == mark_len - 1) {
            w.open = true;
            w.mark = i + 1 - mark_len;
            w.text = i + 1;
        } else if (b.kind == from::end && b.len == mark_len - 1) {
            w.open = false;
        }
    }
    return w;
}

// The rest of a typed key whose first bytes a wait made a key of its own:
// each of its bytes is a key then.
void rest_of_the_key_apart()
{
    for (std::size_t i = next; i < pending.size() && pending[i].kind == from::typed && pending[i].len == 0;
         ++i)
        pending[i].len = 1;
}

// A typed key cut short by a wait that ran out is over: its bytes so far
// are one key, and each of the rest is a key of its own.
void key_cut_short(std::size_t at)
{
    check(at < copy.size() && copy[at].kind == from::typed);
    copy[at].len = static_cast<unsigned char>(copy.size() - at);
    rest_of_the_key_apart();
}

// A start mark, or an end mark that no start mark opened, cut short by a
// wait that ran out is typed, and so are the rest of the mark and what
// comes behind it. Its ESC, or ESC [, is a key; cut after ESC [ 2 it is no
// key: its ESC is one alone, and each byte after it a key of its own.
void mark_cut_short(std::size_t at)
{
    std::size_t len = copy.size() - at;
    from mark = copy[at].kind;
    check(mark == from::start || mark == from::end);
    for (std::size_t i = at; i < copy.size(); ++i) {
        check(copy[i].kind == mark);
        std::size_t key_len = len >= 3 ? 1 : i == at ? len : 0;
        copy[i] = {copy[i].byte, from::typed, static_cast<unsigned char>(key_len)};
    }
    broken = true;
}

// A paste that a wait ended: the queue is in none. The rest of a mark the
// terminal was sending is no mark, and the rest of a typed key that came
// as text is a key of each byte.
void paste_over()
{
    queue_in = false;
    broken = broken || (next < pending.size() && pending[next].len > 0 &&
                        (pending[next].kind == from::start || pending[next].kind == from::end));
    rest_of_the_key_apart();
}

// What the wait that a pause asked for running out does, by the rules.
void pause_waited_out()
{
    if (dropping) { // the cut paste is over
        dropping = false;
        if (drop_keeps_mark)
            append_end_mark();
        paste_over();
        return;
    }
    walk w = walk_to_the_key();
    if (w.open) { // the paste is over: a part of its end mark stays as text, and one is put behind it
        for (std::size_t i = copy.size(); i > 0 && copy[i - 1].kind == from::end; --i)
            copy[i - 1] = {copy[i - 1].byte, from::text, 0};
        append_end_mark();
        paste_over();
        return;
    }
    if (w.first < copy.size()) {
        if (copy[w.first].kind == from::typed)
            key_cut_short(w.first);
        else if (copy[w.first].kind == from::end)
            mark_cut_short(w.first);
        return;
    }
    std::size_t at = copy.size();
    while (at > 0 && copy[at - 1].kind == from::start && copy[at - 1].len + 1U < mark_len)
        --at;
    if (at < copy.size())
        mark_cut_short(at);
}

// The same for the editor's wait.
void editor_waited_out()
{
    if (front_in) {
        if (copy.empty()) { // nothing more came: the paste is over
            front_in = false;
            paste_over();
            return;
        }
        // What is queued (a part of an end mark, or of a character) is the
        // paste's last text, an end mark is put behind it, and the rest of a
        // mark that stopped coming is typed.
        for (byte_from& b : copy)
            b = {b.byte, from::text, 0};
        append_end_mark();
        paste_over();
        return;
    }
    if (copy.empty())
        return;
    if (copy[0].kind == from::typed)
        key_cut_short(0);
    else if (copy[0].kind == from::start || copy[0].kind == from::end)
        mark_cut_short(0);
}

bool waited_out = false;
queue_answer answer{true, 0, 0, 0, 0};

// A paste that came whole, its end mark starting past what the queue keeps,
// met by a pause before its key: cut as an open one is, behind its last line
// end within what is kept, its end mark kept right behind (or the whole
// paste gone when it has no line end there). Whether one was cut.
bool cut_whole_pastes()
{
    bool cut = false;
    bool in = front_in;
    std::size_t mark = no_mark, text = 0, line_end = 0;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const byte_from& b = copy[i];
        if (b.kind == from::typed || b.kind == from::loose || (b.kind == from::end && !in))
            break;
        if (b.kind == from::start && b.len == mark_len - 1) {
            in = true;
            mark = i + 1 - mark_len;
            text = line_end = i + 1;
        } else if (in && b.kind == from::text && (b.byte == '\r' || b.byte == '\n') && i + 1 <= kept) {
            line_end = i + 1;
        } else if (b.kind == from::end && b.len == mark_len - 1) {
            in = false;
            std::size_t starts = i + 1 - mark_len;
            if (starts > kept) {
                bool keeps = line_end > text || mark == no_mark;
                std::size_t to = keeps ? line_end : mark;
                std::size_t from = keeps ? starts : i + 1;
                copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(to),
                           copy.begin() + static_cast<std::ptrdiff_t>(from));
                i = keeps ? to + mark_len - 1 : to - 1;
                cut = true;
            }
            mark = no_mark;
        }
    }
    return cut;
}

// Whether copy[at] starts a whole end mark that no start mark opened.
bool bare_end_mark_at(std::size_t at)
{
    for (std::size_t i = 0; i < mark_len; ++i)
        if (at + i >= copy.size() || copy[at + i].kind != from::end || copy[at + i].len != i)
            return false;
    return true;
}

// A pause that meets an end mark that no start mark opened among the keys
// from its own on, before any start mark, drops the mark and those keys:
// the rest of a paste whose start the queue did not see. Whether it did.
bool dropped_bare_end_mark(const walk& w)
{
    std::size_t at = w.first;
    while (at < copy.size() && (copy[at].kind == from::typed || copy[at].kind == from::loose))
        ++at;
    if (!bare_end_mark_at(at))
        return false;
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(w.first),
               copy.begin() + static_cast<std::ptrdiff_t>(at + mark_len));
    return true;
}

void pause_request()
{
    if (waited_out)
        pause_waited_out();
    // The pastes in front of the key, cut where they came whole past what
    // is kept; and again behind a bare end mark dropped, as the walk goes on.
    bool cut_whole = false;
    walk w{};
    do {
        cut_whole = (!dropping && cut_whole_pastes()) || cut_whole;
        w = walk_to_the_key();
    } while (!dropping && dropped_bare_end_mark(w));
    bool was_dropping = dropping;
    queue_answer a = key_queue_pause(q, waited_out);
    waited_out = false;
    bool said = key_queue_was_cut(q);
    if (a.ready) { // (b), (e)
        check(!dropping);
        check(a.taken_at == w.first && a.taken > 0 && w.first + a.taken <= copy.size());
        const byte_from& key = copy[w.first];
        if (key.kind == from::typed) // its first byte: a key taken from its middle is no key
            check(a.taken == key.len);
        for (std::size_t i = w.first; i < w.first + a.taken; ++i) {
            check(copy[i].kind == from::typed || copy[i].kind == from::loose);
            check(i == w.first || copy[i].kind != from::typed ||
                  copy[i].len == 0); // never a known key's start
        }
        check(said == cut_whole);
        took(a);
        answer = a;
        return;
    }
    check(a.taken == 0);
    if (w.first < copy.size() && copy[w.first].kind == from::typed && copy[w.first].len > 0) {
        // A whole key is there: no waiting for it. But an ESC, or ESC O, is
        // told from a longer sequence only by a byte behind it, or by time.
        const byte_from* key = copy.data() + w.first;
        std::size_t end = w.first + key->len;
        check(end > copy.size() ||
              (end == copy.size() && key->byte == 0x1B && (key->len == 1 || key[1].byte == 'O')));
    }
    if (!was_dropping && w.open && copy.size() >= kept) { // (c), (d): the cut
        std::size_t line_end = w.text;
        for (std::size_t i = w.text; i < copy.size() && i < kept; ++i)
            if (copy[i].kind == from::text && (copy[i].byte == '\r' || copy[i].byte == '\n'))
                line_end = i + 1;
        drop_keeps_mark = line_end > w.text || w.mark == no_mark;
        copy.resize(drop_keeps_mark ? line_end : w.mark);
        dropping = true;
        check(said);
    } else {
        check(said == cut_whole);
    }
    if (w.open || dropping) {
        check(a.wait_ms == paste_quiet_ms && a.most == 0);
    } else {
        check(a.most == 1);
        check((a.wait_ms < 0) ==
              (w.first == copy.size() && (copy.empty() || copy.back().kind != from::start)));
    }
    std::size_t room = 0;
    key_queue_room(q, room);
    check(room > 0 && room == room_expected()); // (a)
    took(a);
    answer = a;
}

bool valid_utf8(const byte_from* b, std::size_t len)
{
    if (len < 2)
        return true;
    if (utf8_length(b[0].byte) != len)
        return false;
    for (std::size_t i = 1; i < len; ++i)
        if (!utf8_continuation(b[i].byte))
            return false;
    return true;
}

// The editor's request: a key taken from the front, with only whole marks
// beside it; true for a key.
bool editor_request(input_key& key)
{
    if (waited_out)
        editor_waited_out();
    queue_answer a = key_queue_next(q, waited_out, key);
    waited_out = false;
    check(a.taken_at == 0 && a.taken <= copy.size());
    check(!key_queue_was_cut(q));
    const byte_from* run = copy.data();
    std::size_t marks_before = a.taken;
    if (a.ready) {
        std::size_t behind = key.pasted && a.taken >= key.len + mark_len &&
                                     run[a.taken - 1].kind == from::end &&
                                     run[a.taken - 1].len == mark_len - 1
                                 ? mark_len
                                 : 0;
        check(a.taken >= key.len + behind);
        marks_before = a.taken - behind - key.len;
        // A longer key comes as its first bytes: it may start anywhere in the loose bytes before them.
        while (key.len == sizeof key.bytes && marks_before > 0 && run[marks_before - 1].kind == from::loose)
            --marks_before;
        const byte_from* k = run + marks_before;
        std::size_t len = a.taken - behind - marks_before;
        for (std::size_t i = 0; i < len; ++i) {
            if (key.pasted)
                check(k[i].kind == from::text);
            else
                check(k[i].kind == from::typed || k[i].kind == from::loose);
            check(i > 0 || k[i].kind != from::typed || k[i].len == len);
            check(i == 0 || k[i].kind != from::typed || k[i].len == 0);
            check(len > sizeof key.bytes || key.bytes[i] == k[i].byte);
        }
        check(!key.pasted || valid_utf8(k, len));
    }
    // Before the key, whole marks, each in its order (a stray end mark, typed, is a mark too).
    std::size_t at_mark = 0;
    for (std::size_t i = 0; i < marks_before; ++i) {
        const byte_from& b = run[i];
        if (b.kind == from::loose)
            continue;
        check((b.kind == from::start || b.kind == from::end) && b.len == at_mark);
        at_mark = (at_mark + 1) % mark_len;
        if (b.len == mark_len - 1)
            front_in = b.kind == from::start;
    }
    check(at_mark == 0);
    if (a.taken > marks_before && run[a.taken - 1].kind == from::end)
        front_in = false; // the end taken with the paste's last character
    else if (a.ready && key.pasted)
        front_in = true;
    took(a);
    if (!a.ready) {
        std::size_t room = 0;
        key_queue_room(q, room);
        check(room > 0 && room == room_expected()); // (a)
    }
    answer = a;
    return a.ready;
}

enum class asking { nobody, pause, line };
asking who = asking::nobody;

// The request that asks goes on until it waits, or is over.
void go_on()
{
    if (who == asking::pause) {
        pause_request();
        if (answer.ready)
            who = asking::nobody;
        return;
    }
    while (who == asking::line) {
        input_key key{};
        if (!editor_request(key))
            return;
        edit e = editor_key(editor, key.kind, key.bytes, key.len, key.pasted);
        if (e == edit::line_done)
            editor_remember(editor);
        if (e == edit::line_done || e == edit::end_of_input)
            who = asking::nobody; // and takes nothing more
    }
}

bool waiting()
{
    return who != asking::nobody && !answer.ready;
}

void read_and_go_on(std::size_t count)
{
    if (!waiting() || next == pending.size())
        return;
    read_bytes(count, answer.most);
    go_on();
}

void wait_runs_out()
{
    if (!waiting() || answer.wait_ms < 0)
        return; // as long as it takes: nothing runs out
    waited_out = true;
    go_on();
}

// The terminal sends bytes: the script's pasted text never holds a paste's
// mark, nor any other sequence the decoder would take for one.
std::size_t text_since_escape = 0; // bytes since an ESC in the text, ESC [ and parameters only
void send(from kind, unsigned char byte, unsigned char len)
{
    if (kind == from::text) {
        if (byte == '~' && text_since_escape >= 2)
            byte = '?';
        if (byte == 0x1B)
            text_since_escape = 1;
        else if (text_since_escape == 1)
            text_since_escape = byte == '[' ? 2 : 0;
        else if (text_since_escape >= 2)
            text_since_escape = byte >= 0x20 && byte <= 0x3F ? text_since_escape + 1 : 0;
    }
    pending.push_back({byte, kind, len});
}

void send_mark(std::string_view mark, from kind)
{
    for (std::size_t i = 0; i < mark_len; ++i)
        send(kind, static_cast<unsigned char>(mark[i]), static_cast<unsigned char>(i));
    script_paste = kind == from::start;
    text_since_escape = 0;
}

void send_text(std::string_view text)
{
    if (!script_paste)
        send_mark(paste_on, from::start);
    for (char c : text)
        send(from::text, static_cast<unsigned char>(c), 0);
}

void type_key(std::string_view key)
{
    if (script_paste) { // within a paste, its bytes are text
        send_text(key);
        return;
    }
    for (std::size_t i = 0; i < key.size(); ++i)
        send(from::typed, static_cast<unsigned char>(key[i]),
             i == 0 ? static_cast<unsigned char>(key.size()) : 0);
}

// Pasted text to fill the store with, in lines of numbers or in none.
void send_run(unsigned how)
{
    static const std::string_view runs[] = {"12 34\r", "5678 ", "9\r\n", "0 1 2 3 4 5 6\n"};
    std::string_view run = runs[how & 3U];
    std::size_t len = std::size_t{16} * ((how >> 2U) + 1);
    for (std::size_t i = 0; i < len; ++i)
        send_text(run.substr(i % run.size(), 1));
}

void reset(std::size_t kept_bytes)
{
    kept = kept_bytes;
    store.assign(kept + least_spare, 0); // exactly its size: a byte written past it is a report
    key_queue_open(q, store.data(), store.size(), least_spare, true);
    editor = line_editor{};
    pending.clear();
    next = 0;
    script_paste = false;
    text_since_escape = 0;
    copy.clear();
    front_in = dropping = drop_keeps_mark = false;
    queue_in = broken = false;
    waited_out = false;
    answer = {true, 0, 0, 0, 0};
    who = asking::nobody;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

// The first byte sets the store: 128 to 510 bytes kept, and the spare. Each
// step after it is one byte: its low three bits say what happens, the rest
// which key, which mark, how much text, or how many bytes a read takes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    reset(128 + data[0] + data[0] / 2U);
    for (std::size_t at = 1; at < size; ++at) {
        unsigned what = data[at] & 7U, which = data[at] >> 3U;
        switch (what) {
        case 0: // a typed key, or within a paste, its bytes as text
            type_key(typed_keys[which % (sizeof typed_keys / sizeof typed_keys[0])]);
            break;
        case 1: // pasted text, the bytes that follow
            for (std::size_t i = 0; i <= which && at + 1 < size; ++i)
                send_text(std::string_view(reinterpret_cast<const char*>(data + ++at), 1));
            break;
        case 2: // more pasted text, in lines or in none
            send_run(which);
            break;
        case 3:
            if ((which & 3U) == 3U && script_paste) { // a part of an end mark, as text
                send_text(paste_off.substr(0, (which >> 2U) % 5 + 1));
            } else if (script_paste) { // the paste's end mark
                send_mark(paste_off, from::end);
            } else { // the start of a paste, right behind an ESC or ESC O typed (Alt-Shift-O)
                if ((which & 3U) == 1U || (which & 3U) == 2U)
                    type_key((which & 3U) == 1U ? "\x1b" : "\x1bO");
                send_mark(paste_on, from::start);
            }
            break;
        case 4: // a pause
            if (who == asking::nobody) {
                who = asking::pause;
                go_on();
            } else {
                read_and_go_on(store.size());
            }
            break;
        case 5: // the editor reads a line
            if (who == asking::nobody) {
                editor_start(editor);
                who = asking::line;
                go_on();
            } else {
                read_and_go_on(store.size());
            }
            break;
        case 6: // a read of a few bytes, or of all there is room for
            read_and_go_on(which >= 24 ? store.size() : which + 1);
            break;
        default: // the wait runs out
            wait_runs_out();
            break;
        }
    }
    // The last request goes on as the terminal and the clock let it.
    for (int i = 0; i < 64 && waiting(); ++i) {
        if (next < pending.size())
            read_and_go_on(store.size());
        else if (answer.wait_ms >= 0)
            wait_runs_out();
        else
            break;
    }
    return 0;
}
