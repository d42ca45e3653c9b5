/*
 * Adds up the columns and gathers the bytes of the current line as its text arrives in pieces; a
 * new line resets both but keeps the charset.
 */
#include "console/line_record.h"

#include "console/characters.h"

#include <cstring>

namespace vectores {

void record_open(line_record& r, bool utf8)
{
    r.on = true;
    r.utf8 = utf8;
}

bool record_on(const line_record& r)
{
    return r.on;
}

void record_new_line(line_record& r)
{
    r.column = 0;
    r.len = 0;
    r.whole = true;
}

// Character by character, in the line's charset: the columns of each, and
// its bytes while they fit.
void record_text(line_record& r, const char* bytes, std::size_t len)
{
    for (std::size_t i = 0; i < len;) {
        character c = character_at(r.utf8, bytes + i, len - i);
        r.column += c.width;
        if (r.len + c.len <= sizeof r.bytes) {
            std::memcpy(r.bytes + r.len, bytes + i, c.len);
            r.len += c.len;
        } else {
            // With 1023 bytes held, a two-byte character is left out, though its columns still
            // count; the flag then stays false until the next new line.
            r.whole = false;
        }
        i += c.len;
    }
}

int record_column(const line_record& r)
{
    return r.column;
}

bool record_line(const line_record& r, const char*& bytes, std::size_t& len)
{
    // The pointer leads into the record itself, with no terminating zero, so text recorded later
    // changes what it shows.
    bytes = r.bytes;
    len = r.len;
    return r.whole;
}

} // namespace vectores
