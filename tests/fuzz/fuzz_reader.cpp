// Fuzzing the number reader: any bytes as input, read to the end the way the
// dialogue reads them. Every read must give a number inside the saturation
// bound, or consume input; the whole input must come to its end.
#include "console/console.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

// The number reader reads bytes, whatever the locale: the plain C one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int in = memfd_create("in", MFD_CLOEXEC);
    if (in < 0 || ::write(in, data, size) != static_cast<ssize_t>(size) || lseek(in, 0, SEEK_SET) != 0)
        __builtin_trap();
    static std::optional<vectores::console> made; // large: kept out of the fuzzer's stack
    vectores::console& con = made.emplace();
    vectores::console_open(con, in, -1);

    // Each read takes at least one byte or finds the end, so this bounds them all.
    for (std::size_t reads = 0;; ++reads) {
        if (reads > size + 1)
            __builtin_trap();
        long value = 0;
        vectores::number_read r = vectores::read_number(con, value);
        if (r == vectores::number_read::end)
            break;
        if (r == vectores::number_read::not_a_number)
            vectores::discard_line(con);
        else if (value > (1L << 40) || value < -(1L << 40))
            __builtin_trap();
    }
    vectores::console_close(con);
    close(in);
    return 0;
}
