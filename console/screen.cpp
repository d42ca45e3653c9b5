// Clearing the screen and moving the cursor with the terminal's own sequences.
#include "console/screen.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vectores {

namespace {

// Terminals that can be told nothing: a dumb one shows every escape
// sequence as garbage (Emacs' shell buffer, serial consoles, some screen
// readers). Decided from TERM alone, before any terminfo library is loaded.
bool dumb_terminal()
{
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

enum : int { left, right, up, erase, erase_below };

// The entry's moves by n cells or rows, left, right and up.
const sequence moves_by_n[] = {sequence::left_by, sequence::right_by, sequence::up_by};

// The moves the line editor draws with: the entry's, when it has a way to
// move each way and to erase to the end of the row.
void look_up_moves(screen_state& s)
{
    const terminfo_state& ti = s.terminfo;
    static const sequence single[] = {sequence::left, sequence::right, sequence::up, sequence::erase_right,
                                      sequence::erase_below};
    for (int i = left; i <= erase_below; ++i)
        s.step_len[i] = terminfo_sequence(ti, single[i], 0, s.step[i], sizeof s.step[i]);
    for (int i = left; i <= up; ++i)
        s.by_n[i] = terminfo_has(ti, moves_by_n[i]);
    s.can_move = s.step_len[erase] > 0;
    for (int i = left; i <= up; ++i)
        s.can_move = s.can_move && (s.step_len[i] > 0 || s.by_n[i]);
}

// ANSI moves by n itself; only erasing is kept as a sequence.
void ansi_moves(screen_state& s)
{
    static const char erase_right[] = "\033[K", erase_down[] = "\033[J";
    std::memcpy(s.step[erase], erase_right, sizeof erase_right - 1);
    s.step_len[erase] = sizeof erase_right - 1;
    std::memcpy(s.step[erase_below], erase_down, sizeof erase_down - 1);
    s.step_len[erase_below] = sizeof erase_down - 1;
    s.can_move = true;
}

} // namespace

// Only clear_screen: its E3 cousin would also wipe the scrollback.
void screen_open(screen_state& s, int fd)
{
    s.terminal = true;
    s.clear_len = 0;
    if (dumb_terminal())
        return;
    if (terminfo_open(s.terminfo, fd)) {
        s.told = screen_state::by_entry;
        s.clear_len = terminfo_sequence(s.terminfo, sequence::clear, 0, s.clear, sizeof s.clear);
        // Padded past the room (a VT100's at 38400 baud, say): still a clear.
        s.clear_padded = s.clear_len == 0 && terminfo_has(s.terminfo, sequence::clear);
        return; // an entry without it: the terminal cannot clear
    }
    s.told = screen_state::by_ansi;
    static const char ansi[] = "\033[H\033[2J";
    std::memcpy(s.clear, ansi, sizeof ansi - 1);
    s.clear_len = sizeof ansi - 1;
}

void clrscr(screen_state& s, output_state& o)
{
    if (!s.terminal)
        return;
    if (s.clear_padded) {
        auto write = [](void* to, const char* bytes, std::size_t len) {
            put_control(*static_cast<output_state*>(to), bytes, len);
        };
        terminfo_write(s.terminfo, sequence::clear, write, &o);
        output_at_home(o);
        return;
    }
    if (s.clear_len == 0) {
        start_line(o);
        return;
    }
    put_control(o, s.clear, s.clear_len);
    output_at_home(o);
}

bool screen_can_move(screen_state& s)
{
    if (!s.moves_looked_up) {
        s.moves_looked_up = true;
        if (s.told == screen_state::by_entry)
            look_up_moves(s);
        else if (s.told == screen_state::by_ansi)
            ansi_moves(s);
    }
    return s.can_move;
}

void screen_move(screen_state& s, output_state& o, cursor_move how, int n)
{
    int which = 0;
    switch (how) {
    case cursor_move::row_start:
        put_control(o, "\r", 1);
        return;
    case cursor_move::next_row:
        put_control(o, "\r\n", 2);
        return;
    case cursor_move::erase_right:
        put_control(o, s.step[erase], s.step_len[erase]);
        return;
    case cursor_move::erase_below:
        if (s.step_len[erase_below] > 0)
            put_control(o, s.step[erase_below], s.step_len[erase_below]);
        else
            put_control(o, s.step[erase], s.step_len[erase]);
        return;
    case cursor_move::left:
        which = left;
        break;
    case cursor_move::right:
        which = right;
        break;
    case cursor_move::up:
        which = up;
        break;
    }
    if (n <= 0)
        return;
    char seq[32];
    std::size_t len = 0;
    if (s.told == screen_state::by_ansi) {
        static const char final_byte[] = {'D', 'C', 'A'};
        seq[len++] = '\033';
        seq[len++] = '[';
        char digits[12];
        std::size_t count = 0;
        for (int v = n; v > 0; v /= 10)
            digits[count++] = static_cast<char>('0' + v % 10);
        while (count > 0)
            seq[len++] = digits[--count];
        seq[len++] = final_byte[which];
        put_control(o, seq, len);
        return;
    }
    if ((n > 1 || s.step_len[which] == 0) && s.by_n[which]) {
        len = terminfo_sequence(s.terminfo, moves_by_n[which], n, seq, sizeof seq);
        if (len > 0) {
            put_control(o, seq, len);
            return;
        }
    }
    for (int i = 0; i < n; ++i)
        put_control(o, s.step[which], s.step_len[which]);
}

bool screen_has_ansi_keys(screen_state& s)
{
    if (s.told != screen_state::by_entry)
        return true;
    char left[16];
    std::size_t len = terminfo_sequence(s.terminfo, sequence::left_key, 0, left, sizeof left);
    if (len == 0)
        return !terminfo_has(s.terminfo, sequence::left_key); // it says nothing: the common case
    std::string_view key(left, len);
    return key == "\033[D" || key == "\033OD";
}

bool screen_brackets_pastes(screen_state& s)
{
    screen_can_move(s);
    std::string_view erase_row(s.step[erase], s.step_len[erase]);
    return erase_row.substr(0, 2) == "\033[";
}

int screen_write_line_again(screen_state& s, output_state& o)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    screen_move(s, o, cursor_move::row_start, 0);
    screen_move(s, o, cursor_move::erase_below, 0);
    const line_record& line = output_line(o);
    if (!record_line(line, bytes, len))
        return 0;
    put_control(o, bytes, len);
    return record_column(line);
}

} // namespace vectores
