// The line editor at the terminal: keys from the keyboard in, the display's
// drawing out, and the line drawn again at the window's size where a resize
// or a stop asks for it. The keys waiting in the queue are all taken before
// the line is drawn, so that a paste is drawn once.
#include "console/editing.h"

#include "console/redraw.h"
#include "console/terminal.h"

#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {

namespace {

// The terminal's size now: its columns (80 when it does not say), its rows
// (0 when it does not say).
struct winsize terminal_size(const output_state& o)
{
    struct winsize size = {};
    if (ioctl(output_fd(o), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        size = {0, 80, 0, 0};
    return size;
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

// The drawing goes to the output, and the moves through the screen.
void write_to(void* to, const char* bytes, std::size_t len)
{
    put_unrecorded(static_cast<editing_parts*>(to)->output, bytes, len);
}

void move_on(void* to, cursor_move how, int n)
{
    auto* parts = static_cast<editing_parts*>(to);
    screen_move(parts->screen, parts->output, how, n);
}

// The prompt as the output wrote it, for a line taller than the window
// that is drawn again from its first row.
void prompt_for_the_display(void* to)
{
    redraw_prompt(static_cast<editing_parts*>(to)->output);
}

// After a resize or a stop: the prompt written again at the start of the
// cursor's row, for the line to be drawn behind it at the terminal's size
// now. That row ended first from the one above where the terminal may have
// joined them: an old copy of the line above, joined to the line, would be
// fused with it by the next reflow.
void write_line_again(const editing_parts& parts, line_display& d, const struct winsize& size)
{
    int joined = display_row_may_be_joined(d, size.ws_col) ? size.ws_col : 0;
    display_start(d, size.ws_col, redraw_line(parts.screen, parts.output, joined), size.ws_row);
}

} // namespace

void editing_open(const editing_parts& parts, bool utf8)
{
    if (!keyboard_for_editing(parts.keyboard))
        return;
    parts.editing.on = true;
    editor_open(parts.editing.editor, utf8);
    output_keep_records(parts.output, utf8);
}

bool editing_on(const editing_state& editing)
{
    return editing.on;
}

std::size_t edit_line(const editing_parts& parts, char* to, std::size_t room)
{
    editing_parts drawn_with = parts;
    line_editor& ed = parts.editing.editor;
    line_display& d = parts.editing.display;
    output_state& o = parts.output;
    display_sink sink = {&drawn_with, write_to, move_on, prompt_for_the_display};
    editor_start(ed);
    editor_use_keys(ed, keys_of_the_user());
    struct winsize size = terminal_size(o);
    display_start(d, size.ws_col, output_edit_begins(o), size.ws_row);
    bool stale = false; // the line on the screen is not the line
    bool done = false;  // ended by Enter; else the input is over
    for (;;) {
        input_key key;
        key_event got = next_key(parts.keyboard, key);
        if (got == key_event::gone)
            break;
        if (got == key_event::resized) {
            // The size read again now, at the end of a burst of resizes.
            size = terminal_size(o);
            int narrowest = 0, widest = 0;
            widths_seen(narrowest, widest);
            if (display_resized(d, ed, size.ws_col, size.ws_row, narrowest, widest)) {
                write_line_again(parts, d, size);
                stale = true;
            }
        } else if (got == key_event::resumed) {
            // The width read again: a stopped job is told of no resize. The
            // user may have changed the terminal's keys while stopped.
            editor_use_keys(ed, keys_of_the_user());
            size = terminal_size(o);
            write_line_again(parts, d, size);
            stale = true;
        } else {
            edit e = editor_key(ed, key.kind, key.bytes, key.len, key.pasted);
            if (e == edit::redraw) {
                int prompt = redraw_screen(parts.screen, o);
                size = terminal_size(o);
                display_start(d, size.ws_col, prompt, size.ws_row);
                stale = true;
            }
            if (e == edit::full) { // the key is not inserted, and the terminal says so
                put_unrecorded(o, "\a", 1);
                flush(o);
            }
            if (e == edit::end_of_input)
                break;
            if (e == edit::line_done) {
                done = true;
                break;
            }
            stale = stale || e == edit::changed;
        }
        if (stale && !keyboard_has_more(parts.keyboard)) {
            display_draw(d, ed, sink);
            flush(o);
            stale = false;
        }
    }
    if (!done) {
        output_edit_ends(o);
        flush(o);
        return 0;
    }
    if (stale)
        display_draw(d, ed, sink);
    display_finish(d, ed, sink);
    // The line as drawn, for the screen's text; its line end with it.
    auto kept = [](void* out, const char* bytes, std::size_t len) {
        output_add_screen_text(*static_cast<output_state*>(out), bytes, len);
    };
    display_text(d, ed, kept, &o);
    output_add_screen_text(o, "\n", 1);
    output_line_ended_by_user(o);
    flush(o);
    editor_remember(ed);
    if (ed.overflowed) {
        // Pasted text longer than a line can be: the line is refused whole,
        // as the number reader refuses a line that starts with no number.
        static const char refused[] = "?\n";
        std::memcpy(to, refused, sizeof refused - 1);
        return sizeof refused - 1;
    }
    std::size_t len = ed.len < room ? ed.len : room - 1;
    std::memcpy(to, ed.line, len);
    to[len] = '\n';
    return len + 1;
}

} // namespace vectores
