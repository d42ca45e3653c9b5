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
#include "plain_reading.h"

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

using namespace plain; // the plain reading, plain_reading.h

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
