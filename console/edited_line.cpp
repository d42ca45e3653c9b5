// The line's own changes: bytes taken out and put in, the cursor moved off
// the inside of any character they make, and where the numbers and the
// characters in it start.
#include "console/edited_line.h"

#include <cstring>

namespace vectores {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Bytes put side by side by a change may make one character across the
// cursor: a byte that starts one pasted before the bytes that continue it,
// or what stood between them erased. The cursor goes to that character's
// end, where the line shows it: never inside it, where Backspace would
// take half of it.
[[gnu::noinline]] void off_a_character_joined(edited_line& ed)
{
    std::size_t at = line_previous_start(ed, ed.cursor);
    std::size_t end = at + editor_character(ed, at).len;
    if (end > ed.cursor)
        ed.cursor = end;
}

// The check, apart and small, where every key typed comes: at the line's
// end, and in UTF-8 before any byte that starts a character, the cursor
// can stand inside none.
void off_a_joined_character(edited_line& ed)
{
    if (ed.cursor == 0 || ed.cursor == ed.len)
        return;
    if (ed.utf8 && !utf8_continuation(static_cast<unsigned char>(ed.line[ed.cursor])))
        return; // in UTF-8, only a continuation byte is ever inside a character
    off_a_character_joined(ed);
}

} // namespace

character editor_character(const edited_line& ed, std::size_t at)
{
    return character_at(ed.utf8, ed.line + at, ed.len - at);
}

void line_load(edited_line& ed, const char* from, std::size_t len)
{
    std::memcpy(ed.line, from, len);
    ed.len = len;
    ed.cursor = len;
}

std::size_t line_previous_start(const edited_line& ed, std::size_t before)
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

std::size_t line_number_start(const edited_line& ed)
{
    std::size_t at = ed.cursor;
    while (at > 0 && is_blank(ed.line[at - 1]))
        --at;
    while (at > 0 && !is_blank(ed.line[at - 1]))
        --at;
    return at;
}

std::size_t line_next_number(const edited_line& ed)
{
    std::size_t at = ed.cursor;
    while (at < ed.len && !is_blank(ed.line[at]))
        ++at;
    while (at < ed.len && is_blank(ed.line[at]))
        ++at;
    return at;
}

void line_erase(edited_line& ed, std::size_t from, std::size_t to)
{
    std::memmove(ed.line + from, ed.line + to, ed.len - to);
    ed.len -= to - from;
    if (ed.cursor >= to)
        ed.cursor -= to - from;
    else if (ed.cursor > from)
        ed.cursor = from;
    off_a_joined_character(ed);
}

void line_insert(edited_line& ed, const unsigned char* bytes, std::size_t len)
{
    std::memmove(ed.line + ed.cursor + len, ed.line + ed.cursor, ed.len - ed.cursor);
    std::memcpy(ed.line + ed.cursor, bytes, len);
    ed.len += len;
    ed.cursor += len;
    off_a_joined_character(ed);
}

} // namespace vectores
