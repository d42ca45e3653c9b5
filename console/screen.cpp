// Clearing the screen with the terminal's own sequence.
#include "console/screen.h"

#include "console/console.h"

#include <cstdlib>
#include <cstring>

namespace vectores {

// Terminals that can be told nothing: a dumb one shows every escape
// sequence as garbage (Emacs' shell buffer, serial consoles, some screen
// readers). Decided from TERM alone, before any terminfo library is loaded.
static bool dumb_terminal()
{
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// Only clear_screen: its E3 cousin would also wipe the scrollback.
void screen_open(console& con)
{
    screen_state& s = con.screen;
    s.clear_len = 0;
    if (dumb_terminal())
        return;
    if (terminfo_open(con.terminfo, con.output.fd)) {
        s.clear_len = terminfo_sequence(con.terminfo, sequence::clear, 0, s.clear, sizeof s.clear);
        return; // an entry without it: the terminal cannot clear
    }
    static const char ansi[] = "\033[H\033[2J";
    std::memcpy(s.clear, ansi, sizeof ansi - 1);
    s.clear_len = sizeof ansi - 1;
}

void clrscr(console& con)
{
    if (!con.output.tty)
        return;
    if (con.screen.clear_len == 0) {
        start_line(con);
        return;
    }
    put_control(con, con.screen.clear, con.screen.clear_len);
    output_at_home(con);
}

} // namespace vectores
