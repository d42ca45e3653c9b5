// Setting the console up and letting it go, and each of its functions handed
// to the stage that does it.
#include "console/console.h"

#include "console/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vectores {

namespace {

// Whether the terminal echoes what is typed on in_fd onto out_fd: both are
// the same terminal, by its device number. A kernel that cannot tell
// (TIOCGDEV is Linux's, from 2.6.36) is taken at its most likely: the same.
bool same_terminal(int in_fd, int out_fd)
{
    if (!isatty(in_fd))
        return false;
    unsigned in = 0, out = 0;
    if (ioctl(in_fd, TIOCGDEV, &in) != 0 || ioctl(out_fd, TIOCGDEV, &out) != 0)
        return true;
    return in == out;
}

} // namespace

void console_open(console& con, int in_fd, int out_fd)
{
    bool tty = isatty(out_fd);
    output_open(con.output, out_fd, tty);
    input_open(con.input, in_fd, tty && same_terminal(in_fd, out_fd));
    if (!tty)
        return; // nothing to clear and nobody to wait for
    screen_open(con.screen, out_fd);
    int keys_fd = terminal_open(in_fd);
    if (keys_fd < 0) {
        keyboard_open(con.keyboard, nullptr, output_utf8(con.output));
        return;
    }
    keyboard_open(con.keyboard, &terminal_port_of_the_run(), output_utf8(con.output));
    // The editor draws on the terminal that echoes the numbers typed, which
    // are its keys: it needs to move the cursor there, and to know its keys.
    bool editing = input_echoed(con.input) && keys_fd == in_fd && screen_can_move(con.screen) &&
                   screen_has_ansi_keys(con.screen);
    catch_signals(editing);
    if (editing) {
        terminal_for_editing(screen_brackets_pastes(con.screen) ? out_fd : -1);
        editing_open(con.parts, output_utf8(con.output));
    }
}

bool console_close(console& con)
{
    flush(con.output);
    keyboard_close(con.keyboard);
    terminal_close();
    return output_close(con.output);
}

int output_error(const console& con)
{
    return output_error(con.output);
}

int numbers_missing(const console& con)
{
    int ends = input_ends(con.input);
    if (ends == 0 || output_to_terminal(con.output) || isatty(input_fd(con.input)))
        return 0;
    return ends;
}

void put_line_ends(console& con, int count)
{
    put_line_ends(con.output, count);
}

void start_line(console& con)
{
    start_line(con.output);
}

void flush(console& con)
{
    flush(con.output);
}

void clrscr(console& con)
{
    clrscr(con.screen, con.output);
}

void getch(console& con)
{
    getch(con.keyboard, con.output, con.screen);
}

number_read read_number(console& con, long& value)
{
    return read_number(con.input, con.parts, value);
}

void discard_line(console& con)
{
    discard_line(con.input, con.parts);
}

} // namespace vectores
