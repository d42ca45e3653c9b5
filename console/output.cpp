// Writing: texts, numbers and line ends gathered in one buffer and written out
// with as few system calls as the waits allow.
#include "console/output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vectores {

void output_open(output_state& o, int fd, bool tty)
{
    charset_open(o.charset);
    o.fd = fd;
    o.tty = tty;
}

bool output_utf8(const output_state& o)
{
    return charset_is_utf8(o.charset);
}

int output_fd(const output_state& o)
{
    return o.fd;
}

bool output_to_terminal(const output_state& o)
{
    return o.tty;
}

bool output_failed(const output_state& o)
{
    return o.failed;
}

namespace {

// The screen's text's ring: a full window of 200 x 60 of ASCII text, line
// ends and all. Static rather than in the output, which lives on main's
// stack: a frame that large would be probed page by page on every run, and
// a run without the editor never touches it.
char screen_ring[16 * 1024];

// The text written since it was last kept: the current line's, for its
// record, and the screen's. Only a run with the line editor on comes here.
void keep_text(output_state& o)
{
    if (o.line_from < o.len)
        record_text(o.record, o.buf + o.line_from, o.len - o.line_from);
    if (o.screen_from < o.len)
        screen_text_add(o.screen, o.buf + o.screen_from, o.len - o.screen_from);
    o.screen_from = o.len;
}

} // namespace

// A failed write ends the output for good: what cannot reach the screen now
// would only be written out of place later.
void flush(output_state& o)
{
    if (record_on(o.record) && !o.editor_drawing) [[unlikely]]
        keep_text(o);
    o.line_from = 0;
    o.screen_from = 0;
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

int output_error(const output_state& o)
{
    return o.error;
}

bool output_close(output_state& o)
{
    flush(o);
    charset_close(o.charset);
    return !o.failed;
}

namespace {

void put_bytes(output_state& o, const char* bytes, std::size_t len)
{
    while (len > sizeof o.buf - o.len) {
        std::size_t part = sizeof o.buf - o.len;
        std::memcpy(o.buf + o.len, bytes, part);
        o.len += part;
        flush(o);
        bytes += part;
        len -= part;
    }
    std::memcpy(o.buf + o.len, bytes, len);
    o.len += len;
}

// A new line starts at this point of the buffer.
void new_line(output_state& o)
{
    o.line_from = o.len;
    record_new_line(o.record);
}

// Room for n more bytes in the buffer, flushing it first when it lacks them.
char* reserve(output_state& o, std::size_t n)
{
    if (sizeof o.buf - o.len < n)
        flush(o);
    return o.buf + o.len;
}

} // namespace

void output_keep_records(output_state& o, bool utf8)
{
    record_open(o.record, utf8);
    screen_text_open(o.screen, screen_ring, sizeof screen_ring);
}

int output_edit_begins(output_state& o)
{
    flush(o);
    o.editor_drawing = true;
    return record_column(o.record);
}

void output_edit_ends(output_state& o)
{
    o.editor_drawing = false;
    o.line_from = o.len; // what the editor drew is no text
}

const line_record& output_line_record(const output_state& o)
{
    return o.record;
}

const screen_text& output_screen_text(const output_state& o)
{
    return o.screen;
}

void output_add_screen_text(output_state& o, const char* bytes, std::size_t len)
{
    if (screen_text_on(o.screen))
        screen_text_add(o.screen, bytes, len);
}

// A text ends its line only at its end: the program writes none with a
// line end inside.
void put_as_is(output_state& o, const char* bytes, std::size_t len)
{
    if (len == 0)
        return;
    put_bytes(o, bytes, len);
    o.at_line_start = bytes[len - 1] == '\n';
    if (o.at_line_start)
        new_line(o);
}

namespace {

// Out of line, so that put stays small enough to be inlined where texts are
// written: the usual charset needs no converting.
[[gnu::noinline]] void put_converted(output_state& o, charset_state& cs, const char* text, std::size_t len)
{
    while (len > 0) {
        const char* piece = nullptr;
        std::size_t made = charset_convert(cs, text, len, piece);
        if (made == 0)
            break;
        put_as_is(o, piece, made);
    }
}

} // namespace

void put(output_state& o, std::string_view text)
{
    if (charset_converts(o.charset))
        put_converted(o, o.charset, text.data(), text.size());
    else
        put_as_is(o, text.data(), text.size());
}

// No text of the line: what is pending of the line is noted first, and the
// sequence itself never.
void put_unrecorded(output_state& o, const char* bytes, std::size_t len)
{
    bool drawing = o.editor_drawing;
    if (record_on(o.record) && !drawing) [[unlikely]]
        keep_text(o);
    o.editor_drawing = true;
    put_bytes(o, bytes, len);
    o.editor_drawing = drawing;
    o.line_from = o.len;
    o.screen_from = o.len;
}

void output_at_home(output_state& o)
{
    o.at_line_start = true;
    new_line(o);
    screen_text_clear(o.screen);
}

void output_line_ended_by_user(output_state& o)
{
    o.at_line_start = true;
    o.editor_drawing = false;
    new_line(o);
}

// Written straight into the buffer, each character once: the result screens
// are mostly numbers.
void put_number(output_state& o, int value, int blanks)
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
    char* to = reserve(o, len);
    for (int i = 0; i < blanks; ++i)
        *to++ = ' ';
    if (value < 0)
        *to++ = '-';
    char* digit = to + digits;
    do {
        *--digit = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    o.len += len;
    o.at_line_start = false;
}

void put_line_ends(output_state& o, int count)
{
    for (int i = 0; i < count; ++i) {
        *reserve(o, 1) = '\n';
        ++o.len;
    }
    if (count > 0) {
        o.at_line_start = true;
        new_line(o);
    }
}

void start_line(output_state& o)
{
    if (!o.at_line_start)
        put_line_ends(o, 1);
}

} // namespace vectores
