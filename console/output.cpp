// Writing: texts, numbers and line ends gathered in one buffer and written out
// with as few system calls as the waits allow.
#include "console/output.h"
#include "console/charset.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vectores {

// A failed write ends the output for good: what cannot reach the screen now
// would only be written out of place later.
void flush(console& con)
{
    std::size_t done = 0;
    while (done < con.out_len && !con.out_failed) {
        ssize_t w = ::write(con.out_fd, con.out + done, con.out_len - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else if (w == 0 || errno != EINTR)
            con.out_failed = true;
    }
    con.out_len = 0;
}

void put_bytes(console& con, const char* bytes, std::size_t len)
{
    while (len > 0) {
        if (con.out_len == sizeof con.out)
            flush(con);
        std::size_t room = sizeof con.out - con.out_len;
        std::size_t part = len < room ? len : room;
        std::memcpy(con.out + con.out_len, bytes, part);
        con.out_len += part;
        bytes += part;
        len -= part;
    }
}

void put(console& con, const char* text)
{
    std::size_t len = 0;
    const char* bytes = in_locale_charset(con, text, len);
    if (len == 0)
        return;
    put_bytes(con, bytes, len);
    con.at_line_start = bytes[len - 1] == '\n';
}

void put_number(console& con, long value)
{
    char digits[24];
    char* p = digits + sizeof digits;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                        : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    put_bytes(con, p, static_cast<std::size_t>(digits + sizeof digits - p));
    con.at_line_start = false;
}

void put_line_ends(console& con, int count)
{
    for (int i = 0; i < count; ++i)
        put_bytes(con, "\n", 1);
    if (count > 0)
        con.at_line_start = true;
}

void start_line(console& con)
{
    if (!con.at_line_start)
        put_line_ends(con, 1);
}

} // namespace vectores
