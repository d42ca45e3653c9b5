// Pauses: one keystroke read from the terminal itself, whole, and not shown.
#include "console/console.h"
#include "console/keystroke.h"
#include "console/terminal.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vectores {

// One byte from the terminal; with a timeout in milliseconds, false when none
// comes in that time. False as well when the terminal is gone (hung up, or an
// end of file), which ends the wait instead of looping on it.
static bool read_byte(int fd, unsigned char& byte, int timeout_ms)
{
    for (;;) {
        if (timeout_ms >= 0) {
            struct pollfd p = {fd, POLLIN, 0};
            int ready = poll(&p, 1, timeout_ms);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        ssize_t r = ::read(fd, &byte, 1);
        if (r == 1)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Every byte of the keystroke is taken, so that no part of an arrow key or
// of a multi-byte letter is left over for the next pause or number.
static void read_keystroke(int fd, bool utf8)
{
    keystroke key;
    key.utf8 = utf8;
    unsigned char byte = 0;
    if (!read_byte(fd, byte, -1))
        return;
    for (int wait = keystroke_feed(key, byte); wait > 0; wait = keystroke_feed(key, byte))
        if (!read_byte(fd, byte, wait))
            return;
}

void getch(console& con)
{
    if (!con.out_tty || con.out_failed || con.key_fd < 0)
        return; // nobody to wait for: what is written can wait for the next write
    flush(con);
    if (!enter_key_mode(con.key_fd))
        return;
    read_keystroke(con.key_fd, con.utf8);
    leave_key_mode();
}

} // namespace vectores
