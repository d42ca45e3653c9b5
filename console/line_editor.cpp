// The line editor's keys: the ones of the shells and of readline, and the
// terminal's own erase, kill, word-erase and end-of-file characters, which
// win where they are the same key.
#include "console/line_editor.h"

#include <cstring>

namespace vectores {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

void load(line_editor& ed, const char* from, std::size_t len)
{
    std::memcpy(ed.line, from, len);
    ed.len = len;
    ed.cursor = len;
}

std::size_t previous_start(const line_editor& ed, std::size_t before)
{
    std::size_t at = 0;
    while (at < before) {
        std::size_t next = at + editor_character(ed, at).len;
        if (next >= before)
            return at;
        at = next;
    }
    return 0;
}

// Bytes put side by side by a change may make one character across the
// cursor: a byte that starts one pasted before the bytes that continue it,
// or what stood between them erased. The cursor goes to that character's
// end, where the line shows it: never inside it, where Backspace would
// take half of it.
[[gnu::noinline]] void off_a_character_joined(line_editor& ed)
{
    std::size_t at = previous_start(ed, ed.cursor);
    std::size_t end = at + editor_character(ed, at).len;
    if (end > ed.cursor)
        ed.cursor = end;
}

// The check, apart and small, where every key typed comes: at the line's
// end, and in UTF-8 before any byte that starts a character, the cursor
// can stand inside none.
void off_a_joined_character(line_editor& ed)
{
    if (ed.cursor == 0 || ed.cursor == ed.len)
        return;
    if (ed.utf8 && !utf8_continuation(static_cast<unsigned char>(ed.line[ed.cursor])))
        return; // in UTF-8, only a continuation byte is ever inside a character
    off_a_character_joined(ed);
}

// Keeps the line as it is, for undo, before a key changes it: once for a
// run of typed (or pasted) characters, once for every other change.
void before_change(line_editor& ed, editor_step step)
{
    if ((step == editor_step::typing || step == editor_step::pasting) && ed.did == step)
        return;
    int at = ed.undo_oldest + ed.undo_count;
    if (ed.undo_count == undo_capacity)
        ed.undo_oldest = (ed.undo_oldest + 1) % undo_capacity; // the oldest makes room
    else
        ++ed.undo_count;
    editor_snapshot& s = ed.undo[at % undo_capacity];
    std::memcpy(s.line, ed.line, ed.len);
    s.len = ed.len;
    s.cursor = ed.cursor;
    s.history_at = ed.history_at;
    s.overflowed = ed.overflowed;
}

edit undo(line_editor& ed)
{
    if (ed.undo_count == 0)
        return edit::unchanged;
    --ed.undo_count;
    const editor_snapshot& s = ed.undo[(ed.undo_oldest + ed.undo_count) % undo_capacity];
    std::memcpy(ed.line, s.line, s.len);
    ed.len = s.len;
    ed.cursor = s.cursor;
    ed.history_at = s.history_at;
    ed.overflowed = s.overflowed;
    return edit::changed;
}

void erase(line_editor& ed, std::size_t from, std::size_t to)
{
    before_change(ed, editor_step::other);
    std::memmove(ed.line + from, ed.line + to, ed.len - to);
    ed.len -= to - from;
    if (ed.cursor >= to)
        ed.cursor -= to - from;
    else if (ed.cursor > from)
        ed.cursor = from;
    off_a_joined_character(ed);
}

// The bytes put into the line before the cursor, whatever they are, as a
// change of `step`.
edit insert_bytes(line_editor& ed, const unsigned char* bytes, std::size_t len, editor_step step)
{
    if (len == 0)
        return edit::unchanged;
    if (ed.len + len > line_capacity)
        return edit::full;
    before_change(ed, step);
    ed.doing = step;
    std::memmove(ed.line + ed.cursor + len, ed.line + ed.cursor, ed.len - ed.cursor);
    std::memcpy(ed.line + ed.cursor, bytes, len);
    ed.len += len;
    ed.cursor += len;
    off_a_joined_character(ed);
    return edit::changed;
}

// A typed character: any but a control, which is a key, goes in. One the
// display cannot show as itself (a format character, one of a width the
// locale does not know) goes in too and is drawn as '?', as when pasted.
edit insert(line_editor& ed, const unsigned char* bytes, std::size_t len)
{
    if (len == 0)
        return edit::unchanged;
    character c = character_at(ed.utf8, reinterpret_cast<const char*>(bytes), len);
    if (c.len != len || !printable(c.code))
        return edit::unchanged;
    return insert_bytes(ed, bytes, len, editor_step::typing);
}

const unsigned char blank[] = {' '};

edit move_to(line_editor& ed, std::size_t at)
{
    if (at == ed.cursor)
        return edit::unchanged;
    ed.cursor = at;
    return edit::changed;
}

edit move_left(line_editor& ed)
{
    return move_to(ed, previous_start(ed, ed.cursor));
}

edit move_right(line_editor& ed)
{
    return ed.cursor == ed.len ? edit::unchanged
                               : move_to(ed, ed.cursor + editor_character(ed, ed.cursor).len);
}

edit backspace(line_editor& ed)
{
    if (ed.cursor == 0)
        return edit::unchanged;
    erase(ed, previous_start(ed, ed.cursor), ed.cursor);
    return edit::changed;
}

edit delete_here(line_editor& ed)
{
    if (ed.cursor == ed.len)
        return edit::unchanged;
    erase(ed, ed.cursor, ed.cursor + editor_character(ed, ed.cursor).len);
    return edit::changed;
}

// The start of the number before the cursor, or of the one it is in: a
// number is a run of anything but blanks.
std::size_t number_start_before(const line_editor& ed)
{
    std::size_t at = ed.cursor;
    while (at > 0 && is_blank(ed.line[at - 1]))
        --at;
    while (at > 0 && !is_blank(ed.line[at - 1]))
        --at;
    return at;
}

edit word_left(line_editor& ed)
{
    return move_to(ed, number_start_before(ed));
}

// To the start of the next number, or to the end of the line when there is
// none (readline's Alt-F stops at a word's end instead).
edit word_right(line_editor& ed)
{
    std::size_t at = ed.cursor;
    while (at < ed.len && !is_blank(ed.line[at]))
        ++at;
    while (at < ed.len && is_blank(ed.line[at]))
        ++at;
    return move_to(ed, at);
}

// Takes line[from..to) out into the kill buffer: after a kill, before or
// after what that one took, as the two stood in the line (`backward`: this
// one stood before). A kill of nothing leaves the buffer as it is, and a run
// of kills still running.
edit kill_range(line_editor& ed, std::size_t from, std::size_t to, bool backward)
{
    bool joined = ed.did == editor_step::kill;
    if (from == to) {
        ed.doing = ed.did;
        return edit::unchanged;
    }
    ed.doing = editor_step::kill;
    std::size_t n = to - from;
    // Kills joined were all in the line at once, with nothing put in
    // between: together they fit. Still, no join ever writes past the end.
    if (!joined || ed.killed_len + n > line_capacity) {
        ed.killed_len = 0;
        ed.killed_overflowed = false;
    }
    if (backward) {
        std::memmove(ed.killed + n, ed.killed, ed.killed_len);
        std::memcpy(ed.killed, ed.line + from, n);
    } else {
        std::memcpy(ed.killed + ed.killed_len, ed.line + from, n);
    }
    ed.killed_len += n;
    ed.killed_overflowed = ed.killed_overflowed || ed.overflowed;
    erase(ed, from, to);
    return edit::changed;
}

edit kill_to_start(line_editor& ed)
{
    return kill_range(ed, 0, ed.cursor, true);
}

edit kill_to_end(line_editor& ed)
{
    return kill_range(ed, ed.cursor, ed.len, false);
}

edit kill_word(line_editor& ed)
{
    return kill_range(ed, number_start_before(ed), ed.cursor, true);
}

// What was killed, put in before the cursor; nothing of it when it does not
// all fit.
edit yank(line_editor& ed)
{
    edit done = insert_bytes(ed, reinterpret_cast<const unsigned char*>(ed.killed), ed.killed_len,
                             editor_step::other);
    if (done == edit::changed && ed.killed_overflowed)
        ed.overflowed = true;
    return done;
}

edit history_step(line_editor& ed, int step)
{
    int to = ed.history_at + step;
    if (to < 0 || to > ed.remembered)
        return edit::unchanged;
    before_change(ed, editor_step::other);
    if (ed.history_at == ed.remembered) {
        std::memcpy(ed.typed, ed.line, ed.len);
        ed.typed_len = ed.len;
        ed.typed_overflowed = ed.overflowed;
    }
    ed.history_at = to;
    if (to == ed.remembered) {
        load(ed, ed.typed, ed.typed_len);
        ed.overflowed = ed.typed_overflowed;
    } else {
        load(ed, ed.history[to], ed.history_len[to]);
        ed.overflowed = false; // a line remembered fitted
    }
    return edit::changed;
}

// The terminal's own editing characters, as the user set them (stty), on a
// typed key of one byte: they win over any other meaning the key has, a
// printable one's included. False when the byte is none of them.
bool terminal_key(line_editor& ed, unsigned char byte, edit& done)
{
    const editing_keys& k = ed.keys;
    if (k.erase != 0 && byte == k.erase)
        done = backspace(ed);
    else if (k.kill != 0 && byte == k.kill)
        done = kill_to_start(ed);
    else if (k.word_erase != 0 && byte == k.word_erase)
        done = kill_word(ed);
    else if (k.end_of_file != 0 && byte == k.end_of_file)
        done = ed.len == 0 ? edit::end_of_input : delete_here(ed);
    else
        return false;
    return true;
}

edit control(line_editor& ed, unsigned char byte)
{
    if (byte == '\r' || byte == '\n')
        return edit::line_done;
    edit done = edit::unchanged;
    if (terminal_key(ed, byte, done))
        return done;
    switch (byte) {
    case '\t': // a blank, as between numbers in a file
        return insert_bytes(ed, blank, 1, editor_step::typing);
    case 0x01: // Ctrl-A
        return move_to(ed, 0);
    case 0x05: // Ctrl-E
        return move_to(ed, ed.len);
    case 0x02: // Ctrl-B
        return move_left(ed);
    case 0x06: // Ctrl-F
        return move_right(ed);
    case 0x08: // Ctrl-H, and Backspace on some terminals
    case 0x7F: // Backspace
        return backspace(ed);
    case 0x04: // Ctrl-D, when it is not the end-of-file character
        return delete_here(ed);
    case 0x15: // Ctrl-U
        return kill_to_start(ed);
    case 0x0B: // Ctrl-K
        return kill_to_end(ed);
    case 0x17: // Ctrl-W
        return kill_word(ed);
    case 0x19: // Ctrl-Y
        return yank(ed);
    case 0x10: // Ctrl-P, as Up
        return history_step(ed, -1);
    case 0x0E: // Ctrl-N, as Down
        return history_step(ed, +1);
    case 0x1F: // Ctrl-_
        return undo(ed);
    case 0x0C: // Ctrl-L: the screen written again, by whoever draws it
        return edit::redraw;
    case 0x18: // Ctrl-X, and the key after it
        ed.prefix = true;
        return edit::unchanged;
    default:
        return edit::unchanged;
    }
}

edit pasted_key(line_editor& ed, const unsigned char* bytes, std::size_t len)
{
    bool after_cr = ed.after_cr;
    ed.after_cr = false;
    if (len == 1) {
        switch (bytes[0]) {
        case '\n':
            if (after_cr)
                return edit::unchanged; // the rest of a CR LF
            return edit::line_done;
        case '\r':
            ed.after_cr = true;
            return edit::line_done;
        case '\t':
        case '\v':
        case '\f':
            bytes = blank; // white space between numbers stays white space
            break;
        default:
            break;
        }
    }
    edit e = insert_bytes(ed, bytes, len, editor_step::pasting);
    if (e != edit::full)
        return e;
    ed.overflowed = true;
    return edit::unchanged;
}

// The key after Ctrl-X, whatever else it means: Ctrl-X Ctrl-U undoes, and
// Ctrl-X with any other key does nothing at all.
edit after_ctrl_x(line_editor& ed, key_kind kind, const unsigned char* bytes)
{
    if (kind == key_kind::control && bytes[0] == 0x15)
        return undo(ed);
    return edit::unchanged;
}

edit typed_key(line_editor& ed, key_kind kind, const unsigned char* bytes, std::size_t len)
{
    if (ed.prefix) {
        ed.prefix = false;
        return after_ctrl_x(ed, kind, bytes);
    }
    edit done = edit::unchanged;
    if (kind == key_kind::character && len == 1 && terminal_key(ed, bytes[0], done))
        return done;
    switch (kind) {
    case key_kind::character:
        return insert(ed, bytes, len);
    case key_kind::control:
        return control(ed, bytes[0]);
    case key_kind::left:
        return move_left(ed);
    case key_kind::right:
        return move_right(ed);
    case key_kind::home:
        return move_to(ed, 0);
    case key_kind::end:
        return move_to(ed, ed.len);
    case key_kind::remove:
        return delete_here(ed);
    case key_kind::up:
        return history_step(ed, -1);
    case key_kind::down:
        return history_step(ed, +1);
    case key_kind::word_left:
        return word_left(ed);
    case key_kind::word_right:
        return word_right(ed);
    default:
        return edit::unchanged;
    }
}

} // namespace

void editor_open(line_editor& ed, bool utf8)
{
    ed.utf8 = utf8;
}

void editor_use_keys(line_editor& ed, const editing_keys& keys)
{
    ed.keys = keys;
}

void editor_start(line_editor& ed)
{
    ed.len = 0;
    ed.cursor = 0;
    ed.overflowed = false;
    ed.history_at = ed.remembered;
    ed.typed_len = 0;
    ed.typed_overflowed = false;
    ed.did = editor_step::other;
    ed.undo_oldest = 0;
    ed.undo_count = 0;
    ed.prefix = false;
}

edit editor_key(line_editor& ed, key_kind kind, const unsigned char* bytes, std::size_t len, bool pasted)
{
    ed.doing = editor_step::other;
    edit done = edit::unchanged;
    if (pasted) {
        ed.prefix = false; // pasted text is text, never the key after a Ctrl-X
        done = pasted_key(ed, bytes, len);
    } else {
        ed.after_cr = false;
        done = typed_key(ed, kind, bytes, len);
        if (ed.len == 0)
            ed.overflowed = false; // nothing is left of the text that did not fit
    }
    ed.did = ed.doing;
    return done;
}

void editor_remember(line_editor& ed)
{
    if (ed.len == 0 || ed.overflowed)
        return;
    if (ed.remembered > 0) {
        int last = ed.remembered - 1;
        if (ed.history_len[last] == ed.len && std::memcmp(ed.history[last], ed.line, ed.len) == 0)
            return; // the same line again is remembered once
    }
    if (ed.remembered == history_capacity) { // the oldest makes room
        std::memmove(ed.history[0], ed.history[1], sizeof ed.history - sizeof ed.history[0]);
        std::memmove(ed.history_len, ed.history_len + 1, sizeof ed.history_len - sizeof ed.history_len[0]);
        --ed.remembered;
    }
    std::memcpy(ed.history[ed.remembered], ed.line, ed.len);
    ed.history_len[ed.remembered] = ed.len;
    ++ed.remembered;
}

character editor_character(const line_editor& ed, std::size_t at)
{
    return character_at(ed.utf8, ed.line + at, ed.len - at);
}

std::string_view editor_text(const line_editor& ed)
{
    return {ed.line, ed.len};
}

bool editor_overflowed(const line_editor& ed)
{
    return ed.overflowed;
}

} // namespace vectores
