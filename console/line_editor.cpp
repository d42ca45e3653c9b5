// The line editor's keys: the ones of the shells and of readline, and the
// terminal's own erase, kill, word-erase and end-of-file characters, which
// win where they are the same key.
#include "console/line_editor.h"

#include "console/characters.h"

namespace vectores {

namespace {

edit undo(edited_line& ed, undo_ring& ring)
{
    return undo_take_back(ring, ed) ? edit::changed : edit::unchanged;
}

// The line as it was kept for undo, then line[from..to) erased.
void erase(edited_line& ed, undo_ring& ring, std::size_t from, std::size_t to)
{
    undo_keep(ring, ed);
    line_erase(ed, from, to);
}

// The bytes put into the line before the cursor, whatever they are, as a
// change of `step`. The line as it was is kept for undo: once for a run of
// typed (or pasted) characters, once for every other change.
edit insert_bytes(edited_line& ed, undo_ring& ring, editor_steps& steps, const unsigned char* bytes,
                  std::size_t len, editor_step step)
{
    if (len == 0)
        return edit::unchanged;
    if (ed.len + len > line_capacity)
        return edit::full;
    if ((step != editor_step::typing && step != editor_step::pasting) || steps.did != step)
        undo_keep(ring, ed);
    steps.doing = step;
    line_insert(ed, bytes, len);
    return edit::changed;
}

// A typed character: any but a control, which is a key, goes in. One the
// display cannot show as itself (a format character, one of a width the
// locale does not know) goes in too and is drawn as '?', as when pasted.
edit insert(edited_line& ed, undo_ring& ring, editor_steps& steps, const unsigned char* bytes,
            std::size_t len)
{
    if (len == 0)
        return edit::unchanged;
    character c = character_at(ed.utf8, reinterpret_cast<const char*>(bytes), len);
    if (c.len != len || !printable(c.code))
        return edit::unchanged;
    return insert_bytes(ed, ring, steps, bytes, len, editor_step::typing);
}

const unsigned char blank[] = {' '};

edit move_to(edited_line& ed, std::size_t at)
{
    if (at == ed.cursor)
        return edit::unchanged;
    ed.cursor = at;
    return edit::changed;
}

edit move_left(edited_line& ed)
{
    return move_to(ed, line_previous_start(ed, ed.cursor));
}

edit move_right(edited_line& ed)
{
    return ed.cursor == ed.len ? edit::unchanged
                               : move_to(ed, ed.cursor + editor_character(ed, ed.cursor).len);
}

edit backspace(edited_line& ed, undo_ring& ring)
{
    if (ed.cursor == 0)
        return edit::unchanged;
    erase(ed, ring, line_previous_start(ed, ed.cursor), ed.cursor);
    return edit::changed;
}

edit delete_here(edited_line& ed, undo_ring& ring)
{
    if (ed.cursor == ed.len)
        return edit::unchanged;
    erase(ed, ring, ed.cursor, ed.cursor + editor_character(ed, ed.cursor).len);
    return edit::changed;
}

edit word_left(edited_line& ed)
{
    return move_to(ed, line_number_start(ed));
}

// To the start of the next number, or to the end of the line when there is
// none (readline's Alt-F stops at a word's end instead).
edit word_right(edited_line& ed)
{
    return move_to(ed, line_next_number(ed));
}

// Takes line[from..to) out into the kill buffer, joined to what the kill
// before took. A kill of nothing leaves the buffer as it is, and a run of
// kills still running.
edit kill_range(edited_line& ed, undo_ring& ring, kill_buffer& killed, editor_steps& steps, std::size_t from,
                std::size_t to, bool backward)
{
    if (from == to) {
        steps.doing = steps.did;
        return edit::unchanged;
    }
    steps.doing = editor_step::kill;
    kill_buffer_take(killed, ed, from, to, backward, steps.did == editor_step::kill);
    erase(ed, ring, from, to);
    return edit::changed;
}

edit kill_to_start(edited_line& ed, undo_ring& ring, kill_buffer& killed, editor_steps& steps)
{
    return kill_range(ed, ring, killed, steps, 0, ed.cursor, true);
}

edit kill_to_end(edited_line& ed, undo_ring& ring, kill_buffer& killed, editor_steps& steps)
{
    return kill_range(ed, ring, killed, steps, ed.cursor, ed.len, false);
}

edit kill_word(edited_line& ed, undo_ring& ring, kill_buffer& killed, editor_steps& steps)
{
    return kill_range(ed, ring, killed, steps, line_number_start(ed), ed.cursor, true);
}

// What was killed, put in before the cursor; nothing of it when it does not
// all fit.
edit yank(edited_line& ed, undo_ring& ring, editor_steps& steps, const kill_buffer& killed)
{
    edit done = insert_bytes(ed, ring, steps, reinterpret_cast<const unsigned char*>(killed.text), killed.len,
                             editor_step::other);
    if (done == edit::changed && killed.overflowed)
        ed.overflowed = true;
    return done;
}

edit history_step(edited_line& ed, undo_ring& ring, line_history& history, int step)
{
    if (!history_can_walk(history, ed, step))
        return edit::unchanged;
    undo_keep(ring, ed);
    history_walk(history, ed, step);
    return edit::changed;
}

// The terminal's own editing characters, as the user set them (stty), on a
// typed key of one byte: they win over any other meaning the key has, a
// printable one's included. False when the byte is none of them.
bool terminal_key(line_editor& ed, unsigned char byte, edit& done)
{
    const editing_keys& k = ed.keys;
    if (k.erase != 0 && byte == k.erase)
        done = backspace(ed, ed.undo);
    else if (k.kill != 0 && byte == k.kill)
        done = kill_to_start(ed, ed.undo, ed.killed, ed.steps);
    else if (k.word_erase != 0 && byte == k.word_erase)
        done = kill_word(ed, ed.undo, ed.killed, ed.steps);
    else if (k.end_of_file != 0 && byte == k.end_of_file)
        done = ed.len == 0 ? edit::end_of_input : delete_here(ed, ed.undo);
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
        return insert_bytes(ed, ed.undo, ed.steps, blank, 1, editor_step::typing);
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
        return backspace(ed, ed.undo);
    case 0x04: // Ctrl-D, when it is not the end-of-file character
        return delete_here(ed, ed.undo);
    case 0x15: // Ctrl-U
        return kill_to_start(ed, ed.undo, ed.killed, ed.steps);
    case 0x0B: // Ctrl-K
        return kill_to_end(ed, ed.undo, ed.killed, ed.steps);
    case 0x17: // Ctrl-W
        return kill_word(ed, ed.undo, ed.killed, ed.steps);
    case 0x19: // Ctrl-Y
        return yank(ed, ed.undo, ed.steps, ed.killed);
    case 0x10: // Ctrl-P, as Up
        return history_step(ed, ed.undo, ed.history, -1);
    case 0x0E: // Ctrl-N, as Down
        return history_step(ed, ed.undo, ed.history, +1);
    case 0x1F: // Ctrl-_
        return undo(ed, ed.undo);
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
    edit e = insert_bytes(ed, ed.undo, ed.steps, bytes, len, editor_step::pasting);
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
        return undo(ed, ed.undo);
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
        return insert(ed, ed.undo, ed.steps, bytes, len);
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
        return delete_here(ed, ed.undo);
    case key_kind::up:
        return history_step(ed, ed.undo, ed.history, -1);
    case key_kind::down:
        return history_step(ed, ed.undo, ed.history, +1);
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
    history_start(ed.history, ed);
    ed.steps.did = editor_step::other;
    undo_clear(ed.undo);
    ed.prefix = false;
}

edit editor_key(line_editor& ed, key_kind kind, const unsigned char* bytes, std::size_t len, bool pasted)
{
    ed.steps.doing = editor_step::other;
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
    ed.steps.did = ed.steps.doing;
    return done;
}

void editor_remember(line_editor& ed)
{
    history_remember(ed.history, ed);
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
