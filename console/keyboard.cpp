// Pauses: one keystroke read from the controlling terminal, whole, and not
// shown. Key mode lasts only while a pause waits.
#include "console/keyboard.h"

#include "console/console.h"
#include "console/keystroke.h"
#include "console/terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

// Keys come only from the controlling terminal: standard input when it is
// that terminal, else /dev/tty, so that numbers can come from a file while
// the pauses still wait at the keyboard. A terminal that is some other
// session's is never put in key mode nor read for keys. No controlling
// terminal at all (ENXIO) means no waits.
void keyboard_open(console& con)
{
    keyboard_state& k = con.keyboard;
    int in = con.input.fd;
    if (isatty(in) && tcgetsid(in) == getsid(0)) {
        k.fd = in;
        return;
    }
    k.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    k.opened = k.fd >= 0;
}

void keyboard_close(console& con)
{
    keyboard_state& k = con.keyboard;
    leave_key_mode();
    if (k.opened)
        close(k.fd);
    k.fd = -1;
    k.opened = false;
}

bool keyboard_waits(const console& con)
{
    return con.output.tty && !con.output.failed && con.keyboard.fd >= 0;
}

namespace {

enum class got { byte, timeout, gone };

// One byte from the terminal, in key mode, waiting no longer than timeout_ms
// (-1: as long as it takes). After a stop the loop enters key mode again, from
// the settings as they are now, once the process is back in the foreground;
// in the background it waits for that. The terminal gone (hung up, or an end
// of file) ends the wait instead of looping on it.
got read_byte(console& con, unsigned char& byte, int timeout_ms)
{
    int fd = con.keyboard.fd;
    for (;;) {
        take_resumed(); // whatever it says, the loop looks at where it stands now
        if (!in_key_mode()) {
            if (!in_foreground(fd)) {
                wait_for_foreground(fd);
                continue;
            }
            if (!enter_key_mode(fd))
                return got::gone;
        }
        woke w = wait_for_input(fd, timeout_ms);
        if (w == woke::signal)
            continue;
        if (w == woke::timeout)
            return got::timeout;
        ssize_t r = ::read(fd, &byte, 1);
        if (r == 1)
            return got::byte;
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got::gone;
    }
}

// Every byte of the keystroke is taken, so that no part of an arrow key or
// of a multi-byte letter is left over for the next pause or number. One byte
// is read at a time: what follows the keystroke stays in the terminal, where
// the next number read finds it.
void read_keystroke(console& con)
{
    keystroke key;
    key.utf8 = con.charset.utf8;
    unsigned char byte = 0;
    if (read_byte(con, byte, -1) != got::byte)
        return;
    for (int wait = keystroke_feed(key, byte); wait > 0; wait = keystroke_feed(key, byte))
        if (read_byte(con, byte, wait) != got::byte)
            return;
}

} // namespace

void getch(console& con)
{
    if (!keyboard_waits(con))
        return; // nobody to wait for: what is written can wait for the next write
    flush(con);
    read_keystroke(con);
    leave_key_mode();
}

} // namespace vectores
