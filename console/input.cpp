// Number input: one buffer over the input descriptor, filled a line at a time
// when the input is a terminal, and the reading of C integer literals on it.
#include "console/input.h"

#include "console/console.h"
#include "console/editing.h"

#include <cerrno>
#include <unistd.h>

namespace vectores {

void input_open(console& con, int fd, bool echoed)
{
    con.input.fd = fd;
    con.input.echoed = echoed;
}

// Far beyond any element, small enough that no digit string can overflow.
constexpr long saturation = 1L << 40;

// Waits for more input, with everything written so far on the screen first.
// A terminal gives one line per read, echoed as it is typed (by the line
// editor, or by the terminal itself), so after it the cursor stands at the
// start of the next line. A read error counts as the end of the input: there
// is nothing more to be read from it either way. So does output that can no
// longer be written, so that the run ends at once.
static bool refill(console& con)
{
    input_state& in = con.input;
    flush(con);
    if (in.ended || con.output.failed)
        return false; // with the output gone, nobody would see what is asked
    if (editing_on(con)) {
        in.len = edit_line(con, in.buf, sizeof in.buf);
        in.at = 0;
        in.ended = in.len == 0;
        return !in.ended;
    }
    for (;;) {
        ssize_t r = ::read(in.fd, in.buf, sizeof in.buf);
        if (r > 0) {
            in.len = static_cast<std::size_t>(r);
            in.at = 0;
            if (in.echoed && in.buf[r - 1] == '\n')
                output_line_ended_by_user(con);
            return true;
        }
        if (r < 0 && errno == EINTR)
            continue;
        in.ended = true;
        return false;
    }
}

// The next character, left unread; -1 at the end of the input.
static int peek(console& con)
{
    input_state& in = con.input;
    if (in.at == in.len && !refill(con))
        return -1;
    return static_cast<unsigned char>(in.buf[in.at]);
}

static void take(console& con)
{
    ++con.input.at;
}

static bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of c as a digit of the given base, or -1.
static int digit(int c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

number_read read_number(console& con, long& value)
{
    int c = peek(con);
    while (is_space(c)) {
        take(con);
        c = peek(con);
    }
    if (c < 0)
        return number_read::end;

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        take(con);
        c = peek(con);
    }
    if (digit(c, 10) < 0)
        return number_read::not_a_number;

    int base = 10;
    if (c == '0') {
        take(con);
        c = peek(con);
        if (c == 'x' || c == 'X') {
            take(con);
            c = peek(con);
            if (digit(c, 16) < 0)
                return number_read::not_a_number;
            base = 16;
        } else {
            base = 8; // a lone 0 is octal too: the same zero
        }
    }

    long magnitude = 0;
    for (int d = digit(c, base); d >= 0; d = digit(c, base)) {
        magnitude = magnitude * base + d;
        if (magnitude > saturation)
            magnitude = saturation;
        take(con);
        c = peek(con);
    }
    value = negative ? -magnitude : magnitude;
    return number_read::number;
}

void discard_line(console& con)
{
    for (int c = peek(con); c >= 0; c = peek(con)) {
        take(con);
        if (c == '\n')
            return;
    }
}

} // namespace vectores
