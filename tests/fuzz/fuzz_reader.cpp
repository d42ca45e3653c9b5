// Fuzzing the number reader: any bytes as input, read to the end the way the
// dialogue reads them, each read compared with a plain reading of the same
// bytes: its kind, its value and where the next read starts. That plain
// reading skips the white space by hand, writes out the refusals and then
// leaves the value to strtoll, saturated as the reader saturates it.
//
// The reader's buffer is refilled in chunks of its size, so what comes after
// the input's first two bytes is placed, behind a filler, as many bytes
// before the first chunk ends as the second byte says: a number, a sign, a
// line end or the input's end can fall on either side of a refill, inside
// lines longer than the buffer. The first byte picks the filler, by its value
// modulo 8 ('@' none: the rest is the whole input; 'A' white space, 'B' to
// 'E' a long run of digits that the rest goes on, 'F' a long line of numbers,
// 'G' a line of junk that is thrown away across the refill).
#include "console/console.h"

#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using vectores::number_read;

// The plain reading ---------------------------------------------------------

constexpr long bound = 1L << 40; // the saturation the reader documents

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_decimal(char c)
{
    return c >= '0' && c <= '9';
}

bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

bool is_hex(char c)
{
    return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct reading {
    number_read kind;
    long value;
    std::size_t next; // where the next read starts
};

// One read of text (NUL-terminated past its size, NULs inside) from `at`.
reading plain_read(const std::string& text, std::size_t at)
{
    std::size_t size = text.size();
    while (at < size && is_blank(text[at]))
        ++at;
    if (at == size)
        return {number_read::end, 0, at};
    // A sign only right before a digit; strtoll would skip nothing else
    // here, but the refusal leaves the character after the sign unread.
    std::size_t digits = at + (text[at] == '+' || text[at] == '-' ? 1 : 0);
    if (digits == size || !is_decimal(text[digits]))
        return {number_read::not_a_number, 0, digits};
    if (text[digits] == '0') {
        char second = digits + 1 < size ? text[digits + 1] : ' ';
        // 0x takes a hex digit: strtoll would read a 0 and leave the x.
        if (second == 'x' || second == 'X') {
            if (digits + 2 == size || !is_hex(text[digits + 2]))
                return {number_read::not_a_number, 0, digits + 2};
        } else if (!is_octal(second)) {
            // A zero on its own, whatever follows (strtoll of a newer C
            // reads 0b as binary).
            return {number_read::number, 0, digits + 1};
        }
    }
    char* stop = nullptr;
    long long value = std::strtoll(text.c_str() + at, &stop, 0);
    if (value > bound)
        value = bound;
    if (value < -bound)
        value = -bound;
    return {number_read::number, static_cast<long>(value), static_cast<std::size_t>(stop - text.c_str())};
}

// The line thrown away after a refusal: up to its line end, included.
std::size_t plain_discard(const std::string& text, std::size_t at)
{
    std::size_t end = text.find('\n', at);
    return end == std::string::npos ? text.size() : end + 1;
}

// The input ----------------------------------------------------------------

constexpr std::size_t chunk = sizeof(vectores::input_state::buf);

struct filler {
    std::string_view head, body; // the head once, then the body over and over
};

const filler fillers[] = {
    {"", ""},            // none: the input from its start
    {"", " \t\n\v\f\r"}, // every white space the reader skips
    {"", "0"},           // leading zeros of the number the rest goes on with
    {"", "9"},           // a decimal number saturated long before the refill
    {"0x", "0"},         // leading zeros of a hexadecimal one
    {"-", "0"},          // and of a negative one
    {"", "1 "},          // a line of numbers longer than the buffer
    {"", "x"},           // junk, refused and thrown away across the refill
};

// The filler, made once for each: the input is laid out again for every run.
const std::string& filled(std::size_t kind)
{
    static const auto made = [] {
        std::array<std::string, std::size(fillers)> all;
        for (std::size_t k = 0; k < all.size(); ++k) {
            const filler& f = fillers[k];
            if (f.body.empty())
                continue;
            all[k] = f.head;
            while (all[k].size() < chunk)
                all[k] += f.body;
            all[k].resize(chunk);
        }
        return all;
    }();
    return made[kind];
}

void layout(std::string& text, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        text.assign(reinterpret_cast<const char*>(data), size);
        return;
    }
    const std::string& f = filled(data[0] % std::size(fillers));
    if (f.empty())
        text.clear();
    else
        text.assign(f, 0, chunk - data[1]); // the rest starts data[1] bytes before the refill
    text.append(reinterpret_cast<const char*>(data) + 2, size - 2);
}

// Where the reader's next read starts in the input: what it has read from
// the descriptor, less what is still unread in its buffer. Asking the
// descriptor is a system call, and a line of numbers makes thousands of
// reads: so the buffer's place in the input is kept, and asked for again only
// when the read has looked at a byte past the buffer (it was refilled), or
// when the place it gives is not the one expected.
class reader_place {
  public:
    explicit reader_place(int fd) : fd_(fd) {}

    // `looked_at`: the last byte the read must have looked at.
    std::size_t next(const vectores::input_state& in, std::size_t expected, std::size_t looked_at)
    {
        if (looked_at < start_ + len_ && start_ + in.at == expected)
            return expected;
        len_ = in.len;
        start_ = static_cast<std::size_t>(lseek(fd_, 0, SEEK_CUR)) - len_;
        return start_ + in.at;
    }

  private:
    int fd_;
    std::size_t start_ = 0, len_ = 0; // the buffer's place in the input
};

const char* kind_name(number_read kind)
{
    switch (kind) {
    case number_read::number:
        return "number";
    case number_read::not_a_number:
        return "not_a_number";
    case number_read::end:
        return "end";
    }
    return "?";
}

[[noreturn]] void differ(std::size_t count, const reading& got, const reading& want)
{
    std::fprintf(stderr, "read %zu: reader %s %ld, next at %zu; plain reading %s %ld, next at %zu\n", count,
                 kind_name(got.kind), got.value, got.next, kind_name(want.kind), want.value, want.next);
    __builtin_trap();
}

} // namespace

// The number reader reads bytes, whatever the locale: the plain C one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::string text; // kept: its store is made once
    layout(text, data, size);
    static const int in = memfd_create("in", MFD_CLOEXEC); // one for all: making each costs more than its run
    if (in < 0 || ftruncate(in, 0) != 0 ||
        pwrite(in, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        lseek(in, 0, SEEK_SET) != 0)
        __builtin_trap();
    static std::optional<vectores::console> made; // large: kept out of the fuzzer's stack
    vectores::console& con = made.emplace();
    vectores::console_open(con, in, -1);

    reader_place place(in);
    std::size_t at = 0;
    for (std::size_t count = 0;; ++count) {
        reading got{number_read::end, 0, 0};
        got.kind = vectores::read_number(con, got.value);
        reading want = plain_read(text, at);
        got.next = place.next(con.input, want.next, want.next); // each read looks at where the next starts
        if (got.kind != want.kind || got.next != want.next ||
            (want.kind == number_read::number && got.value != want.value))
            differ(count, got, want);
        at = want.next;
        if (got.kind == number_read::end)
            break;
        if (got.kind == number_read::not_a_number) {
            vectores::discard_line(con);
            at = plain_discard(text, at);
            bool line_end = at > 0 && text[at - 1] == '\n'; // taken, and nothing looked at after it
            std::size_t next = place.next(con.input, at, line_end ? at - 1 : at);
            if (next != at)
                differ(count, {got.kind, 0, next}, {want.kind, 0, at});
        }
    }
    // Once over, the input stays over: the next read finds the end at once.
    long value = 0;
    if (vectores::read_number(con, value) != number_read::end || vectores::input_ends(con.input) != 2)
        __builtin_trap();
    vectores::console_close(con);
    return 0;
}
