// The reading of numbers: the buffer refilled from the terminal's line mode,
// the line editor or a file, and C's integer notation scanned on it.
#include "console/input.h"

#include <cerrno>
#include <unistd.h>

namespace vectores {

void input_open(input_state& in, int fd, bool echoed)
{
    in.fd = fd;
    in.echoed = echoed;
}

int input_fd(const input_state& in)
{
    return in.fd;
}

bool input_echoed(const input_state& in)
{
    return in.echoed;
}

int input_ends(const input_state& in)
{
    return in.ends;
}

namespace {

// Far beyond any element, small enough that no digit string can overflow.
constexpr long saturation = 1L << 40;

// Waits for more input, with everything written so far on the screen first.
// A terminal gives one line per read, echoed as it is typed (by the line
// editor, or by the terminal itself), so after it the cursor stands at the
// start of the next line. A read error counts as the end of the input: there
// is nothing more to be read from it either way. So does output that can no
// longer be written, so that the run ends at once.
bool refill(input_state& in, const editing_parts& parts)
{
    flush(parts.output);
    if (in.ended || output_failed(parts.output))
        return false; // with the output gone, nobody would see what is asked
    if (editing_on(parts.editing)) {
        in.len = edit_line(parts, in.buf, sizeof in.buf);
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
                output_line_ended_by_user(parts.output);
            return true;
        }
        if (r < 0 && errno == EINTR)
            continue;
        in.ended = true;
        return false;
    }
}

// The next character, left unread; -1 at the end of the input.
int peek(input_state& in, const editing_parts& parts)
{
    if (in.at == in.len && !refill(in, parts)) [[unlikely]]
        return -1;
    return static_cast<unsigned char>(in.buf[in.at]);
}

void take(input_state& in)
{
    ++in.at;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of c as a digit of the given base, or -1.
int digit(int c, int base)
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

} // namespace

number_read read_number(input_state& in, const editing_parts& parts, long& value)
{
    int c = peek(in, parts);
    while (is_space(c)) {
        take(in);
        c = peek(in, parts);
    }
    if (c < 0) {
        ++in.ends;
        return number_read::end;
    }

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        take(in);
        c = peek(in, parts);
    }
    if (digit(c, 10) < 0)
        return number_read::not_a_number;

    int base = 10;
    if (c == '0') {
        take(in);
        c = peek(in, parts);
        if (c == 'x' || c == 'X') {
            take(in);
            c = peek(in, parts);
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
        take(in);
        c = peek(in, parts);
    }
    value = negative ? -magnitude : magnitude;
    return number_read::number;
}

void discard_line(input_state& in, const editing_parts& parts)
{
    for (int c = peek(in, parts); c >= 0; c = peek(in, parts)) {
        take(in);
        if (c == '\n')
            return;
    }
}

} // namespace vectores
