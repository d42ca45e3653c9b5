// The thin part of the line editor: keys from the keyboard in, the display's
// drawing out to the terminal. The keys waiting in the queue are all taken
// before the line is drawn, so that a paste is drawn once.
#include "console/editing.h"

#include "console/console.h"
#include "console/terminal.h"

#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {

int terminal_width(const console& con)
{
    struct winsize size = {};
    if (ioctl(con.output.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// The terminal's own erase, kill, word-erase and end-of-file characters, as
// the user has them now.
editing_keys keys_of_the_user()
{
    const termios* t = user_settings();
    auto key = [t](int which) {
        cc_t c = t->c_cc[which];
        return static_cast<unsigned char>(c == _POSIX_VDISABLE ? 0 : c);
    };
    return {key(VERASE), key(VKILL), key(VWERASE), key(VEOF)};
}

display_sink sink_for(console& con)
{
    return {&con,
            [](void* to, const char* bytes, std::size_t len) {
                put_control(*static_cast<console*>(to), bytes, len);
            },
            [](void* to, cursor_move how, int n) { screen_move(*static_cast<console*>(to), how, n); }};
}

// The current line's text as written, from the start of a fresh row; the
// cells it takes, or 0 when it was too long to keep and is not written.
int write_current_line_again(console& con)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    screen_move(con, cursor_move::row_start, 0);
    screen_move(con, cursor_move::erase_right, 0);
    if (!output_current_line(con, bytes, len))
        return 0;
    put_control(con, bytes, len);
    return output_column(con);
}

} // namespace

bool editing_possible(console& con)
{
    return con.input.echoed && con.keyboard.fd == con.input.fd && screen_can_move(con);
}

void editing_open(console& con)
{
    if (!keyboard_for_editing(con))
        return;
    con.editing.on = true;
    con.editing.editor.utf8 = con.charset.utf8;
    output_track_columns(con);
}

bool editing_on(const console& con)
{
    return con.editing.on;
}

std::size_t edit_line(console& con, char* to, std::size_t room)
{
    line_editor& ed = con.editing.editor;
    line_display& d = con.editing.display;
    display_sink sink = sink_for(con);
    editor_start(ed);
    ed.keys = keys_of_the_user();
    display_start(d, terminal_width(con), output_edit_begins(con));
    bool stale = false; // the line on the screen is not the line
    bool done = false;  // ended by Enter; else the input is over
    for (;;) {
        input_key key;
        key_event got = next_key(con, key);
        if (got == key_event::gone)
            break;
        if (got == key_event::resized) {
            display_resized(d, terminal_width(con));
            stale = true;
        } else if (got == key_event::resumed) {
            ed.keys = keys_of_the_user(); // the user may have changed them while stopped
            display_restart(d, write_current_line_again(con));
            stale = true;
        } else {
            edit e = editor_key(ed, key.kind, key.bytes, key.len, key.pasted);
            if (e == edit::end_of_input)
                break;
            if (e == edit::line_done) {
                done = true;
                break;
            }
            stale = stale || e == edit::changed;
        }
        if (stale && !keyboard_has_more(con)) {
            display_draw(d, ed, sink);
            flush(con);
            stale = false;
        }
    }
    if (!done) {
        output_edit_ends(con);
        flush(con);
        return 0;
    }
    if (stale)
        display_draw(d, ed, sink);
    display_finish(d, ed, sink);
    output_line_ended_by_user(con);
    flush(con);
    editor_remember(ed);
    std::size_t len = ed.len < room ? ed.len : room - 1;
    std::memcpy(to, ed.line, len);
    to[len] = '\n';
    return len + 1;
}

void editing_redraw_prompt(console& con)
{
    if (!con.editing.on)
        return;
    write_current_line_again(con);
    flush(con);
}

} // namespace vectores
