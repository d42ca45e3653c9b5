// Fuzzing the line editor's stores: its undo ring, its kill buffer and its
// history. The input is a script of keys at prompts one after another:
// typed characters (one byte or several, and a few that are no printable
// character), the editing keys, the terminal's own erase, kill, word-erase
// and end-of-file characters as the user sets them (stty), pasted text of
// any bytes, line ends and control bytes among them, and pastes long enough
// to run past the line's capacity. A line ended by Enter (or a pasted line
// end) is remembered, as the dialogue does, and the next prompt starts.
//
// Beside the editor, a plain model of what the line, the kill buffer, the
// history and the changes made at the prompt should be. After every key:
//   (a) everything is in bounds: the line within its capacity, the cursor
//       in it and never inside a character, the kill buffer, the lines
//       remembered, the one being typed and the undo ring within theirs;
//   (b) the line, its cursor, whether it overflowed, and what the key said
//       it did are the model's;
//   (c) so is the kill buffer: kills one after another are one text, in the
//       order it had in the line, a kill of nothing keeps them joining and
//       any other key starts anew; a yank that does not fit puts nothing in
//       and says the line is full;
//   (d) the history is the last 16 lines entered that were neither empty,
//       nor overflowed, nor the line remembered just before, oldest first;
// and at each line's end, and wherever the script asks, on a copy of the
// editor:
//   (e) after k <= 16 changes at a prompt, k undos bring back the empty line
//       it began with; after more, 16 undos bring back the line as it was 16
//       changes back; one undo more changes nothing;
//   (f) Up to the oldest line remembered and Down again show the history in
//       order, and come back to the line being typed, intact.
#include "console/keystroke.h"
#include "console/line_editor.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vectores;

// A broken rule says which check it broke.
void check(bool holds, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_editor.cpp:%u: a rule of the line editor broken\n", line);
    __builtin_trap();
}

// Typed characters, each as the key decoder gives it: whole, and printable
// but for the last two (a C1 control and U+FFFD), which go in not at all.
struct typed_character {
    std::string_view bytes;
    bool printable;
};
const typed_character typed_characters[] = {
    {"0", true},
    {"1", true},
    {"2", true},
    {"3", true},
    {"4", true},
    {"5", true},
    {"6", true},
    {"7", true},
    {"8", true},
    {"9", true},
    {" ", true},
    {" ", true},
    {"-", true},
    {"+", true},
    {"x", true},
    {"#", true},
    {"@", true},
    {"\xc3\xb1", true},         // ñ
    {"\xc2\xa0", true},         // a no-break space: no blank between numbers
    {"\xe2\x82\xac", true},     // €
    {"\xe6\x97\xa5", true},     // 日, two columns
    {"\xf0\x9f\x98\x80", true}, // one of four bytes
    {"\xcc\x81", true},         // a combining accent
    {"\xc2\x85", false},
    {"\xef\xbf\xbd", false},
};

// The keys that come as no character.
const key_kind other_keys[] = {key_kind::left,      key_kind::right,      key_kind::home,  key_kind::end,
                               key_kind::remove,    key_kind::up,         key_kind::down,  key_kind::up,
                               key_kind::word_left, key_kind::word_right, key_kind::other, key_kind::down};

// The terminal's characters as users set them: printable ones, ones that
// are also the editor's keys (which they win over), Enter's (which they do
// not), and none at all.
const editing_keys key_sets[] = {
    {0x7F, 0x15, 0x17, 0x04}, // as most terminals have them
    {0x08, 0x15, 0x17, 0x04}, // stty erase ^H
    {0x7F, 0x18, 0x17, 0x04}, // kill ^X: no Ctrl-X Ctrl-U
    {0x18, 0x15, 0x17, 0x04}, // erase ^X
    {0x7F, 0x15, 0x18, 0x04}, // werase ^X
    {0x7F, 0x15, 0x17, 0x18}, // eof ^X
    {'#', '@', 0x17, 0x04},   // erase # and kill @, as on old terminals
    {0, 0, 0, 0},             // all switched off
    {0x7F, 0x19, 0x1F, 0x04}, // kill ^Y and werase ^_, over yank and undo
    {0x0C, 0x10, 0x0E, 0x01}, // over Ctrl-L, Ctrl-P, Ctrl-N and Ctrl-A
    {0x7F, 0x0B, 0x17, 0x04}, // kill ^K: it kills to the start
    {'1', 0x15, ' ', 0x04},   // a digit and the blank
    {0x0D, 0x0A, 0x09, 0x04}, // Enter's two (they stay Enter) and Tab
};

// UTF-8 as RFC 3629 has it: how many bytes the character that starts
// b[0..len) has, 1 for a byte that is part of no character.
std::size_t character_length(const unsigned char* b, std::size_t len)
{
    unsigned char lead = b[0];
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n == 1 || n > len)
        return 1;
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (b[1] < low || b[1] > high)
        return 1;
    for (std::size_t i = 2; i < n; ++i)
        if (b[i] < 0x80 || b[i] > 0xBF)
            return 1;
    return n;
}

std::size_t length_at(const std::string& s, std::size_t at)
{
    return character_length(reinterpret_cast<const unsigned char*>(s.data()) + at, s.size() - at);
}

// Only a byte of 0xC0 or more starts a character of more than one byte, and
// no character takes one in but as its first: a byte is inside a character
// only when the last such byte in the three before it starts one that
// takes it in.
std::size_t lead_before(const unsigned char* line, std::size_t at)
{
    for (std::size_t back = 1; back <= 3 && back <= at; ++back)
        if (line[at - back] >= 0xC0)
            return at - back;
    return at;
}

bool inside_a_character(const unsigned char* line, std::size_t len, std::size_t at)
{
    std::size_t lead = lead_before(line, at);
    return lead < at && lead + character_length(line + lead, len - lead) > at;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The model. A change at a prompt is a key that changes the line (the line
// shown from the history too), but a typed character right after a typed
// character, and a pasted one right after a pasted one, are part of the
// change before.
enum class step { other, kill, typing, pasting };

struct state {
    std::string line;
    std::size_t cursor = 0;
    int shown = 0;
    bool overflowed = false;
};

struct model {
    std::string line;
    std::size_t cursor = 0;
    bool overflowed = false;
    std::vector<std::string> history; // oldest first
    int shown = 0;                    // == history.size(): the line being typed
    std::string typed;                // the line being typed, while an earlier one is shown
    bool typed_overflowed = false;
    std::string killed;
    bool killed_overflowed = false;
    std::vector<state> ring; // the line before each of the last changes undo can take back, oldest first
    int changes = 0;         // made at this prompt and not undone
    bool undone = false;     // an undo at this prompt took one back
    step did = step::other, doing = step::other;
    bool prefix = false, after_cr = false;
    editing_keys keys;
};

model m;

void changing(step s)
{
    if ((s == step::typing || s == step::pasting) && m.did == s)
        return;
    if (m.ring.size() == undo_capacity)
        m.ring.erase(m.ring.begin());
    m.ring.push_back({m.line, m.cursor, m.shown, m.overflowed});
    ++m.changes;
}

edit model_undo()
{
    if (m.ring.empty())
        return edit::unchanged;
    const state& s = m.ring.back();
    m.line = s.line;
    m.cursor = s.cursor;
    m.shown = s.shown;
    m.overflowed = s.overflowed;
    m.ring.pop_back();
    --m.changes;
    m.undone = true;
    return edit::changed;
}

// Bytes put side by side may make one character across the cursor: it
// goes to that character's end.
void past_the_character_it_is_in()
{
    const auto* line = reinterpret_cast<const unsigned char*>(m.line.data());
    if (m.cursor < m.line.size() && inside_a_character(line, m.line.size(), m.cursor)) {
        std::size_t lead = lead_before(line, m.cursor);
        m.cursor = lead + length_at(m.line, lead);
    }
}

edit model_insert(std::string_view bytes, step s)
{
    if (m.line.size() + bytes.size() > line_capacity)
        return edit::full;
    changing(s);
    m.doing = s;
    m.line.insert(m.cursor, bytes);
    m.cursor += bytes.size();
    past_the_character_it_is_in();
    return edit::changed;
}

std::size_t start_before(std::size_t at)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < at; i += length_at(m.line, i))
        start = i;
    return start;
}

edit model_move(std::size_t to)
{
    if (to == m.cursor)
        return edit::unchanged;
    m.cursor = to;
    return edit::changed;
}

edit model_erase(std::size_t from, std::size_t to)
{
    if (from == to)
        return edit::unchanged;
    changing(step::other);
    m.line.erase(from, to - from);
    m.cursor = from;
    past_the_character_it_is_in();
    return edit::changed;
}

edit model_backspace()
{
    return m.cursor == 0 ? edit::unchanged : model_erase(start_before(m.cursor), m.cursor);
}

edit model_delete()
{
    return m.cursor == m.line.size() ? edit::unchanged
                                     : model_erase(m.cursor, m.cursor + length_at(m.line, m.cursor));
}

std::size_t number_start()
{
    std::size_t at = m.cursor;
    while (at > 0 && is_blank(m.line[at - 1]))
        --at;
    while (at > 0 && !is_blank(m.line[at - 1]))
        --at;
    return at;
}

std::size_t next_number()
{
    std::size_t at = m.cursor;
    while (at < m.line.size() && !is_blank(m.line[at]))
        ++at;
    while (at < m.line.size() && is_blank(m.line[at]))
        ++at;
    return at;
}

// What a kill takes joins what the kills just before took, before it or
// after it as the two stood in the line: `backward`, this one stood before.
edit model_kill(std::size_t from, std::size_t to, bool backward)
{
    if (from == to) {
        m.doing = m.did;
        return edit::unchanged;
    }
    if (m.did != step::kill) {
        m.killed.clear();
        m.killed_overflowed = false;
    }
    std::string taken = m.line.substr(from, to - from);
    m.killed = backward ? taken + m.killed : m.killed + taken;
    m.killed_overflowed = m.killed_overflowed || m.overflowed;
    model_erase(from, to);
    m.doing = step::kill;
    return edit::changed;
}

edit model_yank()
{
    if (m.killed.empty())
        return edit::unchanged;
    edit e = model_insert(m.killed, step::other);
    if (e == edit::changed && m.killed_overflowed)
        m.overflowed = true;
    return e;
}

edit model_history(int by)
{
    int to = m.shown + by;
    int remembered = static_cast<int>(m.history.size());
    if (to < 0 || to > remembered)
        return edit::unchanged;
    changing(step::other);
    if (m.shown == remembered) {
        m.typed = m.line;
        m.typed_overflowed = m.overflowed;
    }
    m.shown = to;
    m.line = to == remembered ? m.typed : m.history[static_cast<std::size_t>(to)];
    m.overflowed = to == remembered && m.typed_overflowed;
    m.cursor = m.line.size();
    return edit::changed;
}

// The user's own keys, where a byte is one of them.
bool model_terminal_key(unsigned char byte, edit& e)
{
    const editing_keys& k = m.keys;
    if (k.erase != 0 && byte == k.erase)
        e = model_backspace();
    else if (k.kill != 0 && byte == k.kill)
        e = model_kill(0, m.cursor, true);
    else if (k.word_erase != 0 && byte == k.word_erase)
        e = model_kill(number_start(), m.cursor, true);
    else if (k.end_of_file != 0 && byte == k.end_of_file)
        e = m.line.empty() ? edit::end_of_input : model_delete();
    else
        return false;
    return true;
}

edit model_control(unsigned char byte)
{
    if (byte == '\r' || byte == '\n')
        return edit::line_done;
    edit e = edit::unchanged;
    if (model_terminal_key(byte, e))
        return e;
    switch (byte) {
    case '\t':
        return model_insert(" ", step::typing);
    case 0x01:
        return model_move(0);
    case 0x05:
        return model_move(m.line.size());
    case 0x02:
        return model_move(start_before(m.cursor));
    case 0x06:
        return m.cursor == m.line.size() ? edit::unchanged
                                         : model_move(m.cursor + length_at(m.line, m.cursor));
    case 0x08:
    case 0x7F:
        return model_backspace();
    case 0x04:
        return model_delete();
    case 0x15:
        return model_kill(0, m.cursor, true);
    case 0x0B:
        return model_kill(m.cursor, m.line.size(), false);
    case 0x17:
        return model_kill(number_start(), m.cursor, true);
    case 0x19:
        return model_yank();
    case 0x10:
        return model_history(-1);
    case 0x0E:
        return model_history(+1);
    case 0x1F:
        return model_undo();
    case 0x0C:
        return edit::redraw;
    case 0x18:
        m.prefix = true;
        return edit::unchanged;
    default:
        return edit::unchanged;
    }
}

edit model_typed(key_kind kind, std::string_view bytes, bool printable)
{
    auto first = static_cast<unsigned char>(bytes[0]);
    if (m.prefix) {
        m.prefix = false;
        return kind == key_kind::control && first == 0x15 ? model_undo() : edit::unchanged;
    }
    edit e = edit::unchanged;
    switch (kind) {
    case key_kind::character:
        if (bytes.size() == 1 && model_terminal_key(first, e))
            return e;
        return printable ? model_insert(bytes, step::typing) : edit::unchanged;
    case key_kind::control:
        return model_control(first);
    case key_kind::left:
        return model_move(start_before(m.cursor));
    case key_kind::right:
        return model_control(0x06);
    case key_kind::home:
        return model_move(0);
    case key_kind::end:
        return model_move(m.line.size());
    case key_kind::remove:
        return model_delete();
    case key_kind::up:
        return model_history(-1);
    case key_kind::down:
        return model_history(+1);
    case key_kind::word_left:
        return model_move(number_start());
    case key_kind::word_right:
        return model_move(next_number());
    default:
        return edit::unchanged;
    }
}

edit model_pasted(std::string_view bytes)
{
    bool after_cr = m.after_cr;
    m.after_cr = false;
    m.prefix = false;
    if (bytes == "\n")
        return after_cr ? edit::unchanged : edit::line_done;
    if (bytes == "\r") {
        m.after_cr = true;
        return edit::line_done;
    }
    if (bytes == "\t" || bytes == "\v" || bytes == "\f")
        bytes = " ";
    edit e = model_insert(bytes, step::pasting);
    if (e != edit::full)
        return e;
    m.overflowed = true;
    return edit::unchanged;
}

edit model_key(key_kind kind, std::string_view bytes, bool pasted, bool printable)
{
    m.doing = step::other;
    edit e = edit::unchanged;
    if (pasted) {
        e = model_pasted(bytes);
    } else {
        m.after_cr = false;
        e = model_typed(kind, bytes, printable);
        if (m.line.empty())
            m.overflowed = false;
    }
    m.did = m.doing;
    return e;
}

void model_start()
{
    m.line.clear();
    m.cursor = 0;
    m.overflowed = false;
    m.shown = static_cast<int>(m.history.size());
    m.typed.clear();
    m.typed_overflowed = false;
    m.ring.clear();
    m.changes = 0;
    m.undone = false;
    m.did = step::other;
    m.prefix = false;
}

void model_remember()
{
    if (m.line.empty() || m.overflowed || (!m.history.empty() && m.history.back() == m.line))
        return;
    if (m.history.size() == history_capacity)
        m.history.erase(m.history.begin());
    m.history.push_back(m.line);
}

line_editor editor;
line_editor probe; // a copy, for keys whose effect is checked and then thrown away

std::string line_of(const line_editor& ed)
{
    return {ed.line, ed.len};
}

// (a)
void in_bounds(const line_editor& ed)
{
    check(ed.len <= line_capacity);
    check(ed.cursor <= ed.len);
    check(ed.cursor == ed.len ||
          !inside_a_character(reinterpret_cast<const unsigned char*>(ed.line), ed.len, ed.cursor));
    check(ed.killed.len <= line_capacity);
    check(ed.history.remembered >= 0 && ed.history.remembered <= history_capacity);
    check(ed.history_at >= 0 && ed.history_at <= ed.history.remembered);
    for (int i = 0; i < ed.history.remembered; ++i)
        check(ed.history.line_len[i] > 0 && ed.history.line_len[i] <= line_capacity);
    check(ed.history.typed_len <= line_capacity);
    check(ed.undo.count >= 0 && ed.undo.count <= undo_capacity);
    check(ed.undo.oldest >= 0 && ed.undo.oldest < undo_capacity);
    for (int i = 0; i < ed.undo.count; ++i) {
        const editor_snapshot& s = ed.undo.snapshots[(ed.undo.oldest + i) % undo_capacity];
        check(s.len <= line_capacity && s.cursor <= s.len);
        check(s.history_at >= 0 && s.history_at <= ed.history.remembered);
    }
}

// (b), (c)
void same_as_the_model(const line_editor& ed)
{
    check(ed.len == m.line.size() && std::memcmp(ed.line, m.line.data(), ed.len) == 0);
    check(ed.cursor == m.cursor);
    check(ed.overflowed == m.overflowed);
    check(ed.killed.len == m.killed.size() &&
          std::memcmp(ed.killed.text, m.killed.data(), ed.killed.len) == 0);
    check(ed.killed.overflowed == m.killed_overflowed);
    check(ed.history.remembered == static_cast<int>(m.history.size()));
    check(ed.history_at == m.shown);
    check(ed.undo.count == static_cast<int>(m.ring.size()));
    check(ed.prefix == m.prefix);
    if (m.shown < ed.history.remembered)
        check(ed.history.typed_len == m.typed.size() &&
              std::memcmp(ed.history.typed, m.typed.data(), ed.history.typed_len) == 0 &&
              ed.history.typed_overflowed == m.typed_overflowed);
}

// (d)
void history_as_the_model(const line_editor& ed)
{
    check(ed.history.remembered == static_cast<int>(m.history.size()));
    for (std::size_t i = 0; i < m.history.size(); ++i)
        check(ed.history.line_len[i] == m.history[i].size() &&
              std::memcmp(ed.history.lines[i], m.history[i].data(), ed.history.line_len[i]) == 0);
}

edit typed_control(line_editor& ed, unsigned char byte)
{
    return editor_key(ed, key_kind::control, &byte, 1, false);
}

// Undo on the probe's copy, by whichever of its two keys the user's own
// keys leave free.
bool a_terminal_key(unsigned char byte)
{
    const editing_keys& k = m.keys;
    return byte == k.erase || byte == k.kill || byte == k.word_erase || byte == k.end_of_file;
}

edit undo_key(line_editor& ed)
{
    if (!a_terminal_key(0x1F))
        return typed_control(ed, 0x1F);
    check(!a_terminal_key(0x18));
    edit first = typed_control(ed, 0x18);
    check(first == edit::unchanged);
    return typed_control(ed, 0x15);
}

// (e)
void undo_all_on_a_copy()
{
    if (m.prefix)
        return; // the next key is Ctrl-X's
    probe = editor;
    int kept = static_cast<int>(m.ring.size());
    if (!m.undone)
        check(kept == (m.changes < undo_capacity ? m.changes : undo_capacity));
    for (int i = 1; i <= kept; ++i) {
        check(undo_key(probe) == edit::changed);
        const state& s = m.ring[m.ring.size() - static_cast<std::size_t>(i)];
        check(line_of(probe) == s.line && probe.cursor == s.cursor && probe.overflowed == s.overflowed);
        check(probe.history_at == s.shown);
        in_bounds(probe);
    }
    if (m.changes == kept) { // every change taken back: the prompt's empty line
        check(probe.len == 0 && probe.cursor == 0 && !probe.overflowed);
        check(probe.history_at == probe.history.remembered);
    }
    std::string before = line_of(probe);
    check(undo_key(probe) == edit::unchanged);
    check(line_of(probe) == before && probe.undo.count == 0);
}

// (f)
void walk_the_history_on_a_copy()
{
    if (m.prefix)
        return;
    probe = editor;
    int remembered = probe.history.remembered;
    const unsigned char none = 0;
    auto up = [&] { return editor_key(probe, key_kind::up, &none, 0, false); };
    auto down = [&] { return editor_key(probe, key_kind::down, &none, 0, false); };
    while (probe.history_at < remembered)
        check(down() == edit::changed);
    std::string typed = m.shown < remembered ? m.typed : m.line;
    bool typed_overflowed = m.shown < remembered ? m.typed_overflowed : m.overflowed;
    check(line_of(probe) == typed && probe.overflowed == typed_overflowed);
    check(down() == edit::unchanged);
    for (int i = remembered - 1; i >= 0; --i) {
        check(up() == edit::changed);
        check(line_of(probe) == m.history[static_cast<std::size_t>(i)] && probe.cursor == probe.len);
        check(!probe.overflowed);
    }
    check(up() == edit::unchanged);
    for (int i = 1; i <= remembered; ++i) {
        check(down() == edit::changed);
        check(line_of(probe) == (i < remembered ? m.history[static_cast<std::size_t>(i)] : typed));
        check(probe.cursor == probe.len);
    }
    check(probe.overflowed == typed_overflowed);
    in_bounds(probe);
}

void start_prompt()
{
    editor_start(editor);
    model_start();
    in_bounds(editor);
    same_as_the_model(editor);
}

// A key as the script makes it, kept for the script to press again.
struct key {
    key_kind kind = key_kind::other;
    std::string bytes = " ";
    bool pasted = false, printable = true;
};
key last;

// One key, to the editor and to the model; a line's end starts the next
// prompt, as the dialogue goes on to it.
void press(const key& k)
{
    last = k;
    edit want = model_key(k.kind, k.bytes, k.pasted, k.printable);
    edit got = editor_key(editor, k.kind, reinterpret_cast<const unsigned char*>(k.bytes.data()),
                          k.bytes.size(), k.pasted);
    check(got == want);
    in_bounds(editor);
    same_as_the_model(editor);
    if (got != edit::line_done && got != edit::end_of_input)
        return;
    undo_all_on_a_copy();
    walk_the_history_on_a_copy();
    if (got == edit::line_done) {
        editor_remember(editor);
        model_remember();
        history_as_the_model(editor);
    }
    start_prompt();
}

void type_character(const typed_character& c)
{
    press({key_kind::character, std::string(c.bytes), false, c.printable});
}

void type_control(unsigned char byte)
{
    press({key_kind::control, std::string(1, static_cast<char>(byte)), false, true});
}

// Pasted text, one character a key as the key queue gives it: a whole
// character, or else one byte.
void paste(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n =
            character_length(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
        press({key_kind::character, std::string(text.substr(at, n)), true, true});
        at += n;
    }
}

// A long paste of one of a few kinds of text: `bytes` of it, or as many as
// would fill the line, give or take a few.
void long_paste(unsigned which)
{
    static const std::string_view kinds[] = {"12 34 ", "\xc3\xb1\xe2\x82\xac\xe6\x97\xa5\xf0\x9f\x98\x80 7",
                                             "1\x01\x7f\x1b[A 2\t", "5"};
    std::string_view kind = kinds[which & 3U];
    std::size_t room = line_capacity - editor.len;
    static const std::size_t fixed[] = {16, 300, 1030, 2100};
    unsigned size = which >> 2U;
    std::size_t bytes = size < 4 ? fixed[size] : std::max<std::size_t>(room + size, 5) - 5; // room - 1 to + 2
    std::string text;
    while (text.size() < bytes)
        text += kind;
    text.resize(bytes);
    paste(text);
}

// Whole lines typed and entered, enough of them to fill the history: each
// a new one, or the one entered before again, or an empty one.
int lines_entered = 0;
std::string entered_last;

void enter_a_line(unsigned which)
{
    std::string text = which < 6 ? std::to_string(lines_entered) : which == 6 ? entered_last : "";
    for (char c : text)
        press({key_kind::character, std::string(1, c), false, true});
    type_control('\r');
    ++lines_entered;
    entered_last = text;
}

void reset()
{
    editor = line_editor{};
    m = model{};
    editor_open(editor, true);
    editor_use_keys(editor, key_sets[0]);
    m.keys = key_sets[0];
    last = key{};
    lines_entered = 0;
    entered_last.clear();
    start_prompt();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

// Each step is one byte: its low three bits say what happens, the rest
// which key, how many, or how much text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reset();
    for (std::size_t at = 0; at < size; ++at) {
        unsigned what = data[at] & 7U, which = data[at] >> 3U;
        switch (what) {
        case 0: // a typed character
            type_character(typed_characters[which % (sizeof typed_characters / sizeof typed_characters[0])]);
            break;
        case 1: // a control key, DEL in ESC's place (Esc alone is no control key)
            type_control(which == 0x1B ? 0x7F : static_cast<unsigned char>(which));
            break;
        case 2: // an arrow or another key of no character
            press({other_keys[which % (sizeof other_keys / sizeof other_keys[0])], "\x1b", false, true});
            break;
        case 3: { // pasted text: the bytes that follow
            std::size_t n = which + 1 < size - at ? which + 1 : size - at - 1;
            paste(std::string_view(reinterpret_cast<const char*>(data + at + 1), n));
            at += n;
            break;
        }
        case 4:
            long_paste(which);
            break;
        case 5: // undos, by Ctrl-_ or Ctrl-X Ctrl-U
            for (unsigned i = 0; i <= (which >> 1U); ++i) {
                if ((which & 1U) == 0) {
                    type_control(0x1F);
                } else {
                    type_control(0x18);
                    type_control(0x15);
                }
            }
            break;
        case 6: { // the key before, again
            key again = last;
            for (unsigned i = 0; i <= which; ++i)
                press(again);
            break;
        }
        default: // the user's keys, as they are now; a look at what undo and the history hold; a line
            if (which < sizeof key_sets / sizeof key_sets[0]) {
                editor_use_keys(editor, key_sets[which]);
                m.keys = key_sets[which];
            } else if (which < 18) {
                undo_all_on_a_copy();
            } else if (which < 24) {
                walk_the_history_on_a_copy();
            } else {
                enter_a_line(which - 24);
            }
            break;
        }
    }
    undo_all_on_a_copy();
    walk_the_history_on_a_copy();
    return 0;
}
