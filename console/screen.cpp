// Clearing the screen with the terminal's own sequence, from its terminfo entry.
#include "console/output.h"

#include <cstring>
#include <term.h>

namespace vectores {

namespace {
// tputs hands the bytes to a callback with no room for context; this is it,
// set only for the one call that looks the sequence up.
console* collecting = nullptr;
} // namespace

static int collect(int c)
{
    console& con = *collecting;
    if (con.clear_len < sizeof con.clear)
        con.clear[con.clear_len++] = static_cast<char>(c);
    return c;
}

// Keeps the sequence, padding included, for every later clear. Without a
// terminfo entry for TERM, the ANSI sequence every current terminal knows.
// Only `clear`: its E3 cousin would also wipe the scrollback.
void look_up_clear(console& con)
{
    int err = 0;
    const char* seq = nullptr;
    if (setupterm(nullptr, con.out_fd, &err) == 0 && err == 1) {
        seq = tigetstr("clear");
        if (seq == reinterpret_cast<char*>(-1)) // NOLINT(performance-no-int-to-ptr): not a string capability
            seq = nullptr;
    }
    con.clear_len = 0;
    if (seq != nullptr) {
        collecting = &con;
        tputs(seq, 1, collect);
        collecting = nullptr;
    }
    if (con.clear_len == 0 || con.clear_len == sizeof con.clear) {
        static const char ansi[] = "\033[H\033[2J";
        std::memcpy(con.clear, ansi, sizeof ansi - 1);
        con.clear_len = sizeof ansi - 1;
    }
}

void clrscr(console& con)
{
    if (!con.out_tty)
        return;
    put_bytes(con, con.clear, con.clear_len);
    con.at_line_start = true;
}

} // namespace vectores
