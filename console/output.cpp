// Writing: texts, numbers and line ends gathered in one buffer and written out
// with as few system calls as the waits allow.
#include "console/output.h"

#include "console/characters.h"
#include "console/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vectores {

void output_open(console& con, int fd, bool tty)
{
    con.output.fd = fd;
    con.output.tty = tty;
}

static void note(console& con, const char* bytes, std::size_t len);

// A failed write ends the output for good: what cannot reach the screen now
// would only be written out of place later.
void flush(console& con)
{
    output_state& o = con.output;
    if (o.tracking && !o.editing && o.line_from < o.len) [[unlikely]]
        note(con, o.buf + o.line_from, o.len - o.line_from);
    o.line_from = 0;
    std::size_t done = 0;
    while (done < o.len && !o.failed) {
        ssize_t w = ::write(o.fd, o.buf + done, o.len - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
        } else if (w == 0 || errno != EINTR) {
            o.failed = true;
            o.error = w == 0 ? EIO : errno;
        }
    }
    o.len = 0;
}

int output_error(const console& con)
{
    return con.output.error;
}

static void put_bytes(console& con, const char* bytes, std::size_t len)
{
    output_state& o = con.output;
    while (len > sizeof o.buf - o.len) {
        std::size_t part = sizeof o.buf - o.len;
        std::memcpy(o.buf + o.len, bytes, part);
        o.len += part;
        flush(con);
        bytes += part;
        len -= part;
    }
    std::memcpy(o.buf + o.len, bytes, len);
    o.len += len;
}

void output_track_columns(console& con)
{
    con.output.tracking = true;
}

int output_edit_begins(console& con)
{
    flush(con);
    con.output.editing = true;
    return con.output.column;
}

void output_edit_ends(console& con)
{
    con.output.editing = false;
    con.output.line_from = con.output.len; // what the editor drew is no text
}

int output_column(const console& con)
{
    return con.output.column;
}

bool output_current_line(const console& con, const char*& bytes, std::size_t& len)
{
    bytes = con.output.line_bytes;
    len = con.output.line_len;
    return con.output.line_whole;
}

// A new line starts at this point of the buffer.
static void new_line(output_state& o)
{
    o.line_from = o.len;
    o.column = 0;
    o.line_len = 0;
    o.line_whole = true;
}

// The columns of the bytes of the current line, in the locale's charset, and
// the bytes themselves. Only a run with the line editor on comes here.
static void note(console& con, const char* bytes, std::size_t len)
{
    output_state& o = con.output;
    for (std::size_t i = 0; i < len;) {
        character c = character_at(con.charset.utf8, bytes + i, len - i);
        o.column += c.width;
        if (o.line_len + c.len <= sizeof o.line_bytes) {
            std::memcpy(o.line_bytes + o.line_len, bytes + i, c.len);
            o.line_len += c.len;
        } else {
            o.line_whole = false;
        }
        i += c.len;
    }
}

// A text ends its line only at its end: the program writes none with a
// line end inside.
void put_as_is(console& con, const char* bytes, std::size_t len)
{
    if (len == 0)
        return;
    put_bytes(con, bytes, len);
    con.output.at_line_start = bytes[len - 1] == '\n';
    if (con.output.at_line_start)
        new_line(con.output);
}

void put(console& con, std::string_view text)
{
    if (con.charset.converter != nullptr)
        put_in_locale_charset(con, text.data(), text.size());
    else
        put_as_is(con, text.data(), text.size());
}

// No text of the line: what is pending of the line is noted first, and the
// sequence itself never.
void put_control(console& con, const char* bytes, std::size_t len)
{
    output_state& o = con.output;
    bool editing = o.editing;
    if (o.tracking && !editing && o.line_from < o.len) [[unlikely]]
        note(con, o.buf + o.line_from, o.len - o.line_from);
    o.editing = true;
    put_bytes(con, bytes, len);
    o.editing = editing;
    o.line_from = o.len;
}

void output_at_home(console& con)
{
    con.output.at_line_start = true;
    new_line(con.output);
}

void output_line_ended_by_user(console& con)
{
    con.output.at_line_start = true;
    con.output.editing = false;
    new_line(con.output);
}

// Room for n more bytes in the buffer, flushing it first when it lacks them.
static char* reserve(console& con, std::size_t n)
{
    if (sizeof con.output.buf - con.output.len < n)
        flush(con);
    return con.output.buf + con.output.len;
}

// Written straight into the buffer, each character once: the result screens
// are mostly numbers.
void put_number(console& con, int value, int blanks)
{
    constexpr int most_blanks = 8;
    constexpr int most_digits = 10; // 2147483648
    if (blanks < 0 || blanks > most_blanks)
        blanks = 0;
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    int digits = 1;
    for (unsigned power = 10; digits < most_digits && magnitude >= power; power *= 10)
        ++digits;
    int chars = blanks + (value < 0 ? 1 : 0) + digits;
    auto len = static_cast<std::size_t>(chars);
    char* to = reserve(con, len);
    for (int i = 0; i < blanks; ++i)
        *to++ = ' ';
    if (value < 0)
        *to++ = '-';
    char* digit = to + digits;
    do {
        *--digit = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    con.output.len += len;
    con.output.at_line_start = false;
}

void put_line_ends(console& con, int count)
{
    for (int i = 0; i < count; ++i) {
        *reserve(con, 1) = '\n';
        ++con.output.len;
    }
    if (count > 0) {
        con.output.at_line_start = true;
        new_line(con.output);
    }
}

void start_line(console& con)
{
    if (!con.output.at_line_start)
        put_line_ends(con, 1);
}

} // namespace vectores
