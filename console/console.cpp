// Setting the console up and letting it go.
#include "console/charset.h"
#include "console/output.h"
#include "console/terminal.h"

#include <fcntl.h>
#include <unistd.h>

namespace vectores {

// Keys come from standard input when it is the terminal; else from the
// controlling terminal, so that numbers can come from a file while the pauses
// still wait at the keyboard. No controlling terminal (ENXIO) means no waits.
static int open_keyboard(console& con)
{
    if (isatty(con.in_fd))
        return con.in_fd;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    con.key_fd_opened = fd >= 0;
    return fd;
}

void console_open(console& con, int in_fd, int out_fd)
{
    con.in_fd = in_fd;
    con.out_fd = out_fd;
    charset_open(con);
    con.out_tty = isatty(out_fd);
    if (!con.out_tty)
        return; // nothing to clear and nobody to wait for
    con.in_echoed = isatty(in_fd);
    look_up_clear(con);
    con.key_fd = open_keyboard(con);
    if (con.key_fd >= 0)
        catch_signals();
}

void console_open_text(console& con, int out_fd)
{
    con.out_fd = out_fd;
    charset_open(con);
}

bool console_close(console& con)
{
    flush(con);
    if (con.key_fd_opened)
        close(con.key_fd);
    con.key_fd = -1;
    con.key_fd_opened = false;
    charset_close(con);
    return !con.out_failed;
}

} // namespace vectores
