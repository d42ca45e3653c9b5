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
        else if (w == 0 || errno != EINTR) {
            con.out_failed = true;
            con.out_error = w == 0 ? EIO : errno;
        }
    }
    con.out_len = 0;
}

void put_bytes(console& con, const char* bytes, std::size_t len)
{
    while (len > sizeof con.out - con.out_len) {
        std::size_t part = sizeof con.out - con.out_len;
        std::memcpy(con.out + con.out_len, bytes, part);
        con.out_len += part;
        flush(con);
        bytes += part;
        len -= part;
    }
    std::memcpy(con.out + con.out_len, bytes, len);
    con.out_len += len;
}

void put(console& con, std::string_view text)
{
    std::size_t len = text.size();
    const char* bytes = con.converter == nullptr ? text.data() : in_locale_charset(con, text.data(), len);
    if (len == 0)
        return;
    put_bytes(con, bytes, len);
    con.at_line_start = bytes[len - 1] == '\n';
}

void put_as_is(console& con, const char* bytes, std::size_t len)
{
    if (len == 0)
        return;
    put_bytes(con, bytes, len);
    con.at_line_start = bytes[len - 1] == '\n';
}

int output_error(const console& con)
{
    return con.out_error;
}

// Room for n more bytes in the buffer, flushing it first when it lacks them.
static char* reserve(console& con, std::size_t n)
{
    if (sizeof con.out - con.out_len < n)
        flush(con);
    return con.out + con.out_len;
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
    con.out_len += len;
    con.at_line_start = false;
}

void put_line_ends(console& con, int count)
{
    for (int i = 0; i < count; ++i) {
        *reserve(con, 1) = '\n';
        ++con.out_len;
    }
    if (count > 0)
        con.at_line_start = true;
}

void start_line(console& con)
{
    if (!con.at_line_start)
        put_line_ends(con, 1);
}

} // namespace vectores
