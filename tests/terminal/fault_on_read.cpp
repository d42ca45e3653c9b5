// Preloaded (LD_PRELOAD) under a terminal test to make the program fault,
// as a fault of its own would come: the read of a terminal that brings a
// '!' faults in the program's own process, the way FAULT_ON_READ says. segv
// writes to a page that allows nothing, bus reads past the end of a mapped
// file, fpe divides a whole number by zero, ill runs an instruction that is
// none, all raised by the processor; abrt calls abort().
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void fault(const char* how)
{
    if (std::strcmp(how, "segv") == 0) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
    } else if (std::strcmp(how, "bus") == 0) {
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, memfd_create("empty", 0), 0);
        static_cast<void>(*static_cast<volatile char*>(page));
    } else if (std::strcmp(how, "fpe") == 0) {
        volatile int one = 1, zero = 0; // both unknown, or 1 / x is worked out with no division
        volatile int quotient = one / zero;
        static_cast<void>(quotient);
    } else if (std::strcmp(how, "ill") == 0) {
        __builtin_trap();
    } else if (std::strcmp(how, "abrt") == 0) {
        std::abort();
    }
}

} // namespace

extern "C" ssize_t read(int fd, void* to, std::size_t room)
{
    using read_call = ssize_t (*)(int, void*, std::size_t);
    static auto next = reinterpret_cast<read_call>(dlsym(RTLD_NEXT, "read"));
    ssize_t got = next(fd, to, room);
    const char* how = std::getenv("FAULT_ON_READ");
    if (got > 0 && how != nullptr && isatty(fd) &&
        std::memchr(to, '!', static_cast<std::size_t>(got)) != nullptr)
        fault(how);
    return got;
}
