// The terminfo library, loaded with dlopen. Linked in the usual way it would
// cost every run, pipes and files included, the dynamic linker's work on its
// symbols; loaded here it costs only the runs that draw on a terminal.
#include "console/terminfo.h"

#include <algorithm>
#include <cstring>
#include <curses.h>
#include <dlfcn.h>
#include <term.h>
#include <type_traits>

namespace vectores {

namespace {

// The entry points have the types the library's own header gives them.
static_assert(std::is_same_v<decltype(terminfo_state::current), decltype(&::cur_term)>);
static_assert(std::is_same_v<decltype(terminfo_state::setupterm), decltype(&::setupterm)>);
static_assert(std::is_same_v<decltype(terminfo_state::use_extended_names), decltype(&::use_extended_names)>);
static_assert(std::is_same_v<decltype(terminfo_state::tiparm), decltype(&::tiparm)>);
static_assert(std::is_same_v<decltype(terminfo_state::tputs), decltype(&::tputs)>);

template <typename F> bool look_up(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// tputs hands each byte to a callback that takes no context: this says where
// the bytes go, and is set only for the length of one call. Each full buffer
// goes to `write`; a buffer of one byte passes each byte on as it comes.
struct collected {
    char* to;
    std::size_t room, len;
    void (*write)(void* to, const char* bytes, std::size_t len);
    void* write_to;
};
collected* collecting = nullptr;

extern "C" int collect(int c)
{
    collected& into = *collecting;
    into.to[into.len++] = static_cast<char>(c);
    if (into.len == into.room) {
        into.write(into.write_to, into.to, into.len);
        into.len = 0;
    }
    return c;
}

// The capability as the entry has it, by the header's own names, which read
// the entry through a variable called cur_term: here, the library's own. This
// is much cheaper than a look-up by name (tigetstr), which first builds a
// table of every name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
const char* in_entry(const terminfo_state& ti, sequence which)
{
    TERMINAL* cur_term = *ti.current;
    switch (which) {
    case sequence::clear:
        return clear_screen;
    case sequence::left:
        return cursor_left;
    case sequence::right:
        return cursor_right;
    case sequence::up:
        return cursor_up;
    case sequence::down:
        return cursor_down;
    case sequence::erase_right:
        return clr_eol;
    case sequence::erase_below:
        return clr_eos;
    case sequence::left_by:
        return parm_left_cursor;
    case sequence::right_by:
        return parm_right_cursor;
    case sequence::up_by:
        return parm_up_cursor;
    case sequence::down_by:
        return parm_down_cursor;
    case sequence::left_key:
        return key_left;
    case sequence::attributes_off:
        return exit_attribute_mode;
    case sequence::save_position:
        return save_cursor;
    case sequence::restore_position:
        return restore_cursor;
    }
    return nullptr;
}

bool no_pad_character(const terminfo_state& ti)
{
    TERMINAL* cur_term = *ti.current;
    return no_pad_char;
}
#pragma GCC diagnostic pop

bool takes_number(sequence which)
{
    return which == sequence::left_by || which == sequence::right_by || which == sequence::up_by ||
           which == sequence::down_by;
}

} // namespace

bool terminfo_open(terminfo_state& ti, int fd)
{
    if (ti.tried)
        return ti.entry;
    ti.tried = true;
    void* library = dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    bool found = look_up(library, "cur_term", ti.current) && look_up(library, "setupterm", ti.setupterm) &&
                 look_up(library, "use_extended_names", ti.use_extended_names) &&
                 look_up(library, "tiparm", ti.tiparm) && look_up(library, "tputs", ti.tputs);
    if (!found)
        return false;
    // Only the standard capabilities are read: the extended ones cost the
    // set-up a good part of its time, and none of them is used.
    ti.use_extended_names(false);
    int err = 0;
    ti.entry = ti.setupterm(nullptr, fd, &err) == OK && err == 1 && *ti.current != nullptr;
    return ti.entry;
}

namespace {

// Absent, or cancelled ((char*)-1): the entry says the terminal cannot do it.
const char* usable(const terminfo_state& ti, sequence which)
{
    if (!ti.entry)
        return nullptr;
    const char* seq = in_entry(ti, which);
    if (seq == reinterpret_cast<const char*>(-1)) // NOLINT(performance-no-int-to-ptr)
        return nullptr;
    return seq;
}

} // namespace

bool terminfo_has(const terminfo_state& ti, sequence which)
{
    return usable(ti, which) != nullptr;
}

bool terminfo_begins(const terminfo_state& ti, sequence which, const char* prefix)
{
    const char* seq = usable(ti, which);
    if (seq == nullptr)
        return false;
    while (*prefix != '\0' && *seq == *prefix) {
        ++seq;
        ++prefix;
    }
    return *prefix == '\0';
}

namespace {

// The capability as it is to be written: for the _by ones, made for n.
const char* made(const terminfo_state& ti, sequence which, int n)
{
    const char* seq = usable(ti, which);
    if (seq != nullptr && takes_number(which))
        seq = ti.tiparm(seq, n);
    return seq;
}

} // namespace

std::size_t terminfo_sequence(const terminfo_state& ti, sequence which, int n, char* to, std::size_t room)
{
    const char* seq = made(ti, which, n);
    if (seq == nullptr)
        return 0;
    std::size_t len = 0;
    for (; seq[len] != '\0'; ++len)
        if (seq[len] == '$' && seq[len + 1] == '<')
            return 0; // padding: written afresh each time

    if (len > room)
        return 0;
    std::copy(seq, seq + len, to); // a sequence of bytes, no string: no NUL behind it
    return len;
}

bool terminfo_write(const terminfo_state& ti, sequence which, int n,
                    void (*write)(void* to, const char* bytes, std::size_t len), void* to)
{
    const char* seq = made(ti, which, n);
    if (seq == nullptr)
        return false;
    char piece[64];
    collected into{piece, terminfo_pads_by_waiting(ti) ? 1 : sizeof piece, 0, write, to};
    collecting = &into;
    ti.tputs(seq, 1, collect);
    collecting = nullptr;
    if (into.len > 0)
        write(to, piece, into.len);
    return true;
}

bool terminfo_pads_by_waiting(const terminfo_state& ti)
{
    return ti.entry && no_pad_character(ti);
}

} // namespace vectores
