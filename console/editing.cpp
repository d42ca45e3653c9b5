// The line editor at the terminal: keys from the keyboard in, the display's
// drawing out, and the line drawn again at the window's size where a resize
// or a stop asks for it. The keys waiting in the queue are all taken before
// the line is drawn, so that a paste is drawn once.
#include "console/editing.h"

#include "console/redraw.h"
#include "console/terminal.h"

#include <cstring>
#include <string_view>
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

namespace {

// One line at the prompt, between its keys: the parts it is drawn with, the
// window's size as last read, and whether the screen shows the line as it
// is.
struct line_at_the_prompt {
    const editing_parts& parts;
    editing_parts drawn_with; // the display's sink's own copy
    display_sink sink;
    struct winsize size;
    bool stale = false; // the line on the screen is not the line
};

// A burst of resizes is over: the size read again now, at its end, and the
// line written again where the new width, or a width on the way, cut it.
void resized(line_at_the_prompt& at)
{
    line_display& d = at.parts.editing.display;
    at.size = terminal_size(at.parts.output);
    int narrowest = 0, widest = 0;
    widths_seen(narrowest, widest);
    if (display_resized(d, at.parts.editing.editor, at.size.ws_col, at.size.ws_row, narrowest, widest)) {
        write_line_again(at.parts, d, at.size);
        at.stale = true;
    }
}

// Back after a stop: the width read again (a stopped job is told of no
// resize), and the terminal's keys, which the user may have changed while
// it was stopped.
void resumed(line_at_the_prompt& at)
{
    editor_use_keys(at.parts.editing.editor, keys_of_the_user());
    at.size = terminal_size(at.parts.output);
    write_line_again(at.parts, at.parts.editing.display, at.size);
    at.stale = true;
}

// One key, done to the line: what it did.
edit take_the_key(line_at_the_prompt& at, const input_key& key)
{
    output_state& o = at.parts.output;
    edit e = editor_key(at.parts.editing.editor, key.kind, key.bytes, key.len, key.pasted);
    if (e == edit::redraw) {
        int prompt = redraw_screen(at.parts.screen, o);
        at.size = terminal_size(o);
        display_start(at.parts.editing.display, at.size.ws_col, prompt, at.size.ws_row);
        at.stale = true;
    }
    if (e == edit::full) { // the key is not inserted, and the terminal says so
        put_unrecorded(o, "\a", 1);
        flush(o);
    }
    at.stale = at.stale || e == edit::changed;
    return e;
}

// The line ended by Enter: drawn to its end and left there, kept as the
// screen's text with its line end, and remembered; its bytes and line end
// into to[0..room), as the number reader takes them. Their length.
std::size_t line_ended(line_at_the_prompt& at, char* to, std::size_t room)
{
    line_editor& ed = at.parts.editing.editor;
    line_display& d = at.parts.editing.display;
    output_state& o = at.parts.output;
    if (at.stale)
        display_draw(d, ed, at.sink);
    display_finish(d, ed, at.sink);
    auto kept = [](void* out, const char* bytes, std::size_t len) {
        output_add_screen_text(*static_cast<output_state*>(out), bytes, len);
    };
    display_text(d, ed, kept, &o);
    output_add_screen_text(o, "\n", 1);
    output_line_ended_by_user(o);
    flush(o);
    editor_remember(ed);
    if (editor_overflowed(ed)) {
        // Pasted text longer than a line can be: the line is refused whole,
        // as the number reader refuses a line that starts with no number.
        static const char refused[] = "?\n";
        std::memcpy(to, refused, sizeof refused - 1);
        return sizeof refused - 1;
    }
    std::string_view line = editor_text(ed);
    std::size_t len = line.size() < room ? line.size() : room - 1;
    std::memcpy(to, line.data(), len);
    to[len] = '\n';
    return len + 1;
}

} // namespace

std::size_t edit_line(const editing_parts& parts, char* to, std::size_t room)
{
    line_at_the_prompt at{parts, parts, {}, terminal_size(parts.output)};
    at.sink = {&at.drawn_with, write_to, move_on, prompt_for_the_display};
    line_editor& ed = parts.editing.editor;
    editor_start(ed);
    editor_use_keys(ed, keys_of_the_user());
    display_start(parts.editing.display, at.size.ws_col, output_edit_begins(parts.output), at.size.ws_row);
    for (;;) {
        input_key key;
        key_event got = next_key(parts.keyboard, key);
        if (got == key_event::gone)
            break;
        if (got == key_event::resized) {
            resized(at);
        } else if (got == key_event::resumed) {
            resumed(at);
        } else {
            edit e = take_the_key(at, key);
            if (e == edit::end_of_input)
                break;
            if (e == edit::line_done)
                return line_ended(at, to, room);
        }
        if (at.stale && !keyboard_has_more(parts.keyboard)) {
            display_draw(parts.editing.display, ed, at.sink);
            flush(parts.output);
            at.stale = false;
        }
    }
    output_edit_ends(parts.output);
    flush(parts.output);
    return 0;
}

} // namespace vectores
