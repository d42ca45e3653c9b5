// Setting the console up and letting it go.
#include "console/console.h"

#include "console/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vectores {

// Whether the terminal echoes what is typed on in_fd onto out_fd: both are
// the same terminal, by its device number. A kernel that cannot tell
// (TIOCGDEV is Linux's, from 2.6.36) is taken at its most likely: the same.
static bool same_terminal(int in_fd, int out_fd)
{
    if (!isatty(in_fd))
        return false;
    unsigned in = 0, out = 0;
    if (ioctl(in_fd, TIOCGDEV, &in) != 0 || ioctl(out_fd, TIOCGDEV, &out) != 0)
        return true;
    return in == out;
}

void console_open(console& con, int in_fd, int out_fd)
{
    charset_open(con);
    bool tty = isatty(out_fd);
    output_open(con, out_fd, tty);
    input_open(con, in_fd, tty && same_terminal(in_fd, out_fd));
    if (!tty)
        return; // nothing to clear and nobody to wait for
    screen_open(con);
    keyboard_open(con);
    if (con.keyboard.fd < 0)
        return;
    bool editing = editing_possible(con);
    catch_signals(editing);
    if (editing)
        editing_open(con);
}

void console_open_text(console& con, int out_fd)
{
    charset_open(con);
    output_open(con, out_fd, false);
}

bool console_close(console& con)
{
    flush(con);
    keyboard_close(con);
    charset_close(con);
    return !con.output.failed;
}

} // namespace vectores
