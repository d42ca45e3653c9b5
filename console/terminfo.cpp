// The terminfo library, loaded with dlopen. Linked in the usual way it would
// cost every run, pipes and files included, the dynamic linker's work on its
// symbols; loaded here it costs only the runs that draw on a terminal.
#include "console/terminfo.h"

#include <cstring>
#include <curses.h>
#include <dlfcn.h>
#include <term.h>
#include <type_traits>

namespace vectores {

namespace {

// tputs hands each byte to a callback that takes no context: this says where
// the bytes go, and is set only for the length of one call.
struct collected {
    char* to;
    std::size_t room, len;
};
collected* collecting = nullptr;

extern "C" int collect(int c)
{
    collected& into = *collecting;
    if (into.len < into.room)
        into.to[into.len] = static_cast<char>(c);
    ++into.len; // counted even past the room, so that a cut sequence is seen
    return c;
}

// The entry points have the types the library's own header gives them.
static_assert(std::is_same_v<decltype(terminfo::setupterm), decltype(&::setupterm)>);
static_assert(std::is_same_v<decltype(terminfo::use_extended_names), decltype(&::use_extended_names)>);
static_assert(std::is_same_v<decltype(terminfo::tigetstr), decltype(&::tigetstr)>);
static_assert(std::is_same_v<decltype(terminfo::tiparm), decltype(&::tiparm)>);
static_assert(std::is_same_v<decltype(terminfo::tputs), decltype(&::tputs)>);

template <typename F> bool look_up(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

std::size_t padded(const terminfo& ti, const char* seq, char* to, std::size_t room)
{
    // The documented failure values: a null, or (char*)-1 for a name that is no string capability.
    if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) // NOLINT(performance-no-int-to-ptr)
        return 0;
    collected into{to, room, 0};
    collecting = &into;
    ti.tputs(seq, 1, collect);
    collecting = nullptr;
    return into.len <= room ? into.len : 0;
}

} // namespace

bool terminfo_open(terminfo& ti, int fd)
{
    if (ti.tried)
        return ti.entry;
    ti.tried = true;
    void* library = dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    bool found = look_up(library, "setupterm", ti.setupterm) &&
                 look_up(library, "use_extended_names", ti.use_extended_names) &&
                 look_up(library, "tigetstr", ti.tigetstr) && look_up(library, "tiparm", ti.tiparm) &&
                 look_up(library, "tputs", ti.tputs);
    if (!found)
        return false;
    // Only the standard capabilities are read: the extended ones cost
    // the look-up a good part of its time, and none of them is used.
    ti.use_extended_names(false);
    int err = 0;
    ti.entry = ti.setupterm(nullptr, fd, &err) == OK && err == 1;
    return ti.entry;
}

std::size_t terminfo_string(const terminfo& ti, const char* name, char* to, std::size_t room)
{
    if (!ti.entry)
        return 0;
    return padded(ti, ti.tigetstr(name), to, room);
}

std::size_t terminfo_with_number(const terminfo& ti, const char* name, int n, char* to, std::size_t room)
{
    if (!ti.entry)
        return 0;
    const char* seq = ti.tigetstr(name);
    if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) // NOLINT(performance-no-int-to-ptr)
        return 0;
    return padded(ti, ti.tiparm(seq, n), to, room);
}

} // namespace vectores
