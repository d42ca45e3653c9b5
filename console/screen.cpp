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

enum : int { left, right, up, down, erase, erase_below, plain, save, restore };

// The entry's moves by n cells or rows, left, right and up, and its single
// steps.
const sequence moves_by_n[] = {sequence::left_by, sequence::right_by, sequence::up_by, sequence::down_by};
const sequence single[] = {sequence::left,           sequence::right,         sequence::up,
                           sequence::down,           sequence::erase_right,   sequence::erase_below,
                           sequence::attributes_off, sequence::save_position, sequence::restore_position};

// The moves the line editor draws with: the entry's, when it has a way to
// move each way and to erase to the end of the row. With them, for what the
// editor writes again, its ways to turn the attributes off and to keep the
// cursor's place.
void look_up_moves(screen_state& s)
{
    const terminfo_state& ti = s.terminfo;
    for (int i = left; i <= restore; ++i) {
        s.step_len[i] = terminfo_sequence(ti, single[i], 0, s.step[i], sizeof s.step[i]);
        s.step_afresh[i] = s.step_len[i] == 0 && terminfo_has(ti, single[i]);
    }
    for (int i = left; i <= down; ++i)
        s.by_n[i] = terminfo_has(ti, moves_by_n[i]);
    auto has_step = [&s](int i) { return s.step_len[i] > 0 || s.step_afresh[i]; };
    s.can_move = has_step(erase);
    for (int i = left; i <= down; ++i)
        s.can_move = s.can_move && (has_step(i) || s.by_n[i]);
}

// A capability with padding, written at the moment it is written, through
// the library, which pads it as the entry asks: with pad characters, or by
// waiting, when what is pending must be out first and each byte goes at once.
void write_afresh(screen_state& s, output_state& o, sequence which, int n)
{
    bool waits = terminfo_pads_by_waiting(s.terminfo);
    if (waits)
        flush(o);
    auto written = [](void* to, const char* bytes, std::size_t len) {
        put_unrecorded(*static_cast<output_state*>(to), bytes, len);
    };
    auto sent = [](void* to, const char* bytes, std::size_t len) {
        auto& out = *static_cast<output_state*>(to);
        put_unrecorded(out, bytes, len);
        flush(out);
    };
    terminfo_write(s.terminfo, which, n, waits ? +sent : +written, &o);
}

// One of the steps: kept, or written afresh.
void put_step(screen_state& s, output_state& o, int which)
{
    if (s.step_len[which] > 0)
        put_unrecorded(o, s.step[which], s.step_len[which]);
    else if (s.step_afresh[which])
        write_afresh(s, o, single[which], 0);
}

// ANSI moves by n itself; only erasing, the attributes off and the cursor's
// place are kept as sequences.
void ansi_moves(screen_state& s)
{
    // From erase on: erase right, erase below, attributes off, save, restore.
    static constexpr std::string_view kept[] = {"\033[K", "\033[J", "\033[m", "\0337", "\0338"};
    for (int i = erase; i <= restore; ++i) {
        std::memcpy(s.step[i], kept[i - erase].data(), kept[i - erase].size());
        s.step_len[i] = kept[i - erase].size();
    }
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
        write_afresh(s, o, sequence::clear, 0);
        output_at_home(o);
        return;
    }
    if (s.clear_len == 0) {
        start_line(o);
        return;
    }
    put_unrecorded(o, s.clear, s.clear_len);
    output_at_home(o);
}

bool screen_clear_again(screen_state& s, output_state& o)
{
    if (s.clear_padded)
        write_afresh(s, o, sequence::clear, 0);
    else if (s.clear_len > 0)
        put_unrecorded(o, s.clear, s.clear_len);
    return s.clear_padded || s.clear_len > 0;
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

namespace {

// A move of n cells or rows, left, right, up or down, by ANSI's CSI n D, C,
// A or B.
void ansi_move(output_state& o, int which, int n)
{
    static const char final_byte[] = {'D', 'C', 'A', 'B'};
    char seq[16];
    std::size_t len = 0;
    seq[len++] = '\033';
    seq[len++] = '[';
    char digits[12];
    std::size_t count = 0;
    for (int v = n; v > 0; v /= 10)
        digits[count++] = static_cast<char>('0' + v % 10);
    while (count > 0)
        seq[len++] = digits[--count];
    seq[len++] = final_byte[which];
    put_unrecorded(o, seq, len);
}

// The same move by the entry's own: its move by n where it has one and the
// move is of more than one (down by it always: its single step is often a
// line feed), else its single step n times.
void entry_move(screen_state& s, output_state& o, int which, int n)
{
    bool has_step = s.step_len[which] > 0 || s.step_afresh[which];
    if ((n > 1 || !has_step || which == down) && s.by_n[which]) {
        char seq[32];
        std::size_t len = terminfo_sequence(s.terminfo, moves_by_n[which], n, seq, sizeof seq);
        if (len > 0)
            put_unrecorded(o, seq, len);
        else
            write_afresh(s, o, moves_by_n[which], n);
        return;
    }
    for (int i = 0; i < n; ++i)
        put_step(s, o, which);
}

} // namespace

void screen_move(screen_state& s, output_state& o, cursor_move how, int n)
{
    int which = 0;
    switch (how) {
    case cursor_move::row_start:
        put_unrecorded(o, "\r", 1);
        return;
    case cursor_move::next_row:
        put_unrecorded(o, "\r\n", 2);
        return;
    case cursor_move::erase_right:
        put_step(s, o, erase);
        return;
    case cursor_move::erase_below:
        put_step(s, o, s.step_len[erase_below] > 0 || s.step_afresh[erase_below] ? erase_below : erase);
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
    case cursor_move::down:
        which = down;
        break;
    }
    if (n <= 0)
        return;
    if (s.told == screen_state::by_ansi)
        ansi_move(o, which, n);
    else
        entry_move(s, o, which, n);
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
    if (!screen_can_move(s))
        return false;
    if (s.told == screen_state::by_entry)
        return terminfo_begins(s.terminfo, sequence::erase_right, "\033[");
    return true;
}

void screen_attributes_off(screen_state& s, output_state& o)
{
    screen_can_move(s); // looks the sequences up, the first time
    put_step(s, o, plain);
}

// The row above the cursor's, `width` cells wide, ended, the cursor standing
// at the start of its row. A row marked as going on in the next one loses
// the mark when its last cell is erased and written again; what was in that
// cell, an old copy's, is not known: a blank is written. The cursor goes back
// by the terminal's own memory of its place, which holds where a move up
// could not be made (the cursor on the window's first row, the row above
// gone into the history, and out of reach): the row's own last cell had the
// blank then, and is erased with the rest. Out of line, and its moves made
// from one place, so that the editor's moves stay where they are inlined: a
// resize and a stop are rare.
[[gnu::noinline]] void screen_end_the_row_above(screen_state& s, output_state& o, int width)
{
    auto has = [&s](int which) { return s.step_len[which] > 0 || s.step_afresh[which]; };
    if (!has(save) || !has(restore))
        return;
    struct move {
        cursor_move how;
        int n;
    };
    const move to_its_last_cell[] = {
        {cursor_move::up, 1}, {cursor_move::right, width - 1}, {cursor_move::erase_right, 0}};
    put_step(s, o, save);
    for (move m : to_its_last_cell)
        screen_move(s, o, m.how, m.n);
    put_unrecorded(o, " ", 1);
    put_step(s, o, restore);
}

} // namespace vectores
