// Clearing the screen with the terminal's own sequence, from its terminfo entry.
#include "console/output.h"
#include "console/terminfo.h"

#include <cstring>

namespace vectores {

// Keeps the sequence, padding included, for every later clear. Without a
// terminfo entry for TERM, the ANSI sequence every current terminal knows.
// Only `clear`: its E3 cousin would also wipe the scrollback.
void look_up_clear(console& con)
{
    con.clear_len = 0;
    if (terminfo_open(con.ti, con.out_fd))
        con.clear_len = terminfo_sequence(con.ti, sequence::clear, 0, con.clear, sizeof con.clear);
    if (con.clear_len == 0) {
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
