/*
 * Writes back bytes the output kept, already in the locale's charset. Redraws in place go through
 * put_unrecorded, so the records they read stay as they were for the next redraw;
 * redraw_prompt_below instead makes new lines, recorded as they are written.
 */
#include "console/redraw.h"

#include <cstring>

namespace vectores {

void redraw_prompt(output_state& o)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    if (record_line(output_line_record(o), bytes, len))
        put_unrecorded(o, bytes, len);
}

int redraw_screen(screen_state& s, output_state& o)
{
    screen_attributes_off(s, o);
    if (screen_clear_again(s, o)) {
        text_pieces kept = screen_text_pieces(output_screen_text(o));
        // Two pieces, since the kept text may wrap round the end of its ring; the second has
        // length 0 when it does not.
        put_unrecorded(o, kept.first, kept.first_len);
        put_unrecorded(o, kept.second, kept.second_len);
    } else {
        screen_move(s, o, cursor_move::next_row, 0);
        redraw_prompt(o);
    }
    return record_column(output_line_record(o));
}

// The attributes off before the erase: a terminal may erase in the colour of
// the moment.
int redraw_line(screen_state& s, output_state& o, int joined_width)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    screen_attributes_off(s, o);
    screen_move(s, o, cursor_move::row_start, 0);
    // Before the erase: if the cursor could not move up, the blank lands in this row and must be
    // erased with it.
    if (joined_width > 0)
        screen_end_the_row_above(s, o, joined_width);
    screen_move(s, o, cursor_move::erase_below, 0);
    const line_record& line = output_line_record(o);
    if (!record_line(line, bytes, len))
        return 0;
    put_unrecorded(o, bytes, len);
    return record_column(line);
}

void redraw_prompt_below(output_state& o, std::string_view said)
{
    const char* prompt = nullptr;
    std::size_t len = 0;
    bool again = record_line(output_line_record(o), prompt, len) && len > 0;
    // A copy, as the lines written next change the record that prompt points into.
    char copy[sizeof line_record::bytes];
    if (again)
        std::memcpy(copy, prompt, len);
    start_line(o);
    put(o, said);
    put_line_ends(o, 1);
    if (again)
        put_as_is(o, copy, len);
    flush(o);
}

} // namespace vectores
