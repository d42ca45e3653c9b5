// Setting the console up and letting it go.
#include "console/console.h"

#include "console/terminal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vectores {

// Whether the terminal echoes what is typed on in_fd onto out_fd: both are
// the same terminal.
static bool same_terminal(int in_fd, int out_fd)
{
    struct stat in, out;
    return isatty(in_fd) && fstat(in_fd, &in) == 0 && fstat(out_fd, &out) == 0 && S_ISCHR(in.st_mode) &&
           in.st_rdev == out.st_rdev;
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
    if (con.keyboard.fd >= 0)
        catch_signals();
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
