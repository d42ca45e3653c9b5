// Fuzzing a whole run in pipe mode: any bytes as what is typed. The run must
// end, with every count where the screens need it; the sanitizers catch any
// index outside an array, within the workspace or not.
#include "console/console.h"
#include "dialogue/flow.h"
#include "dialogue/workspace.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

// A run in a UTF-8 locale, as most are.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int in = memfd_create("in", MFD_CLOEXEC);
    if (out < 0 || in < 0 || ::write(in, data, size) != static_cast<ssize_t>(size) ||
        lseek(in, 0, SEEK_SET) != 0)
        __builtin_trap();
    static std::optional<vectores::console> made; // large: kept out of the fuzzer's stack
    vectores::console& con = made.emplace();
    vectores::console_open(con, in, out);
    vectores::workspace w;
    vectores::run(w, con);
    if (!vectores::console_close(con))
        __builtin_trap();
    close(in);

    using vectores::max_length;
    bool sound = w.hasta >= 0 && w.hasta <= max_length && w.n == 2 * w.hasta && w.nec >= w.hasta &&
                 w.nec <= 2 * w.hasta && w.pos >= 0 && w.pos <= w.hasta;
    if (!sound)
        __builtin_trap();
    return 0;
}
