#include "console/redraw.h"

#include <cstring>

namespace vectores {

void prompt_again(output_state& o)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    if (record_line(output_line(o), bytes, len))
        put_control(o, bytes, len);
}

int write_screen_again(screen_state& s, output_state& o)
{
    screen_attributes_off(s, o);
    if (screen_clear_again(s, o)) {
        text_pieces shown = screen_text_pieces(output_screen(o));
        put_control(o, shown.first, shown.first_len);
        put_control(o, shown.second, shown.second_len);
    } else {
        screen_move(s, o, cursor_move::next_row, 0);
        prompt_again(o);
    }
    return record_column(output_line(o));
}

// The attributes off before the erase: a terminal may erase in the colour of
// the moment.
int screen_write_line_again(screen_state& s, output_state& o, int joined_width)
{
    const char* bytes = nullptr;
    std::size_t len = 0;
    screen_attributes_off(s, o);
    screen_move(s, o, cursor_move::row_start, 0);
    if (joined_width > 0)
        screen_end_the_row_above(s, o, joined_width);
    screen_move(s, o, cursor_move::erase_below, 0);
    const line_record& line = output_line(o);
    if (!record_line(line, bytes, len))
        return 0;
    put_control(o, bytes, len);
    return record_column(line);
}

void prompt_below(output_state& o, std::string_view said)
{
    const char* prompt = nullptr;
    std::size_t len = 0;
    bool again = record_line(output_line(o), prompt, len) && len > 0;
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
