/*
 * Backs both ends of the console with anonymous memory files. The constructor writes the input and
 * rewinds it before console_open, so reading starts at its first byte; output() flushes, then
 * rereads the other file from the start.
 */
#include "fed_console.h"

#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace vectores::testing {

namespace {

int memory_file(const char* name)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("memfd_create");
    return fd;
}

} // namespace

fed_console::fed_console(const std::string& input) : in_(memory_file("in")), out_(memory_file("out"))
{
    if (::write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        lseek(in_, 0, SEEK_SET) != 0)
        throw std::runtime_error("feeding the input");
    console_open(con_, in_, out_);
}

fed_console::~fed_console()
{
    console_close(con_);
    close(in_);
    close(out_);
}

std::string fed_console::output()
{
    flush(con_);
    std::string text;
    char buf[4096];
    // pread takes its own offset and leaves the descriptor's position alone, so output() can be
    // called midway and again later.
    for (off_t at = 0;;) {
        ssize_t r = pread(out_, buf, sizeof buf, at);
        if (r <= 0)
            return text;
        text.append(buf, static_cast<std::size_t>(r));
        at += r;
    }
}

} // namespace vectores::testing
