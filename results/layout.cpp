// Writing a result screen. Every list owns one line, even when it is empty,
// so each line of the screen stands in the same place whatever the lists hold.
#include "results/layout.h"

namespace vectores {

namespace {

// Each entry as two blanks and its value in decimal; nothing behind the last.
// The index runs in the workspace, and never past the list's own array.
void element_list(console& con, const element* entries, element count, element capacity, element& index)
{
    for (index = 0; index < count && index < capacity; ++index)
        put_number(con, entries[index], 2);
}

} // namespace

void show_result(workspace& w, console& con, std::string_view title, element length, std::string_view caption,
                 result_list list)
{
    put(con, title);
    put_line_ends(con, 2);
    put(con, "Vector 1--->");
    put_line_ends(con, 1);
    element_list(con, w.a, length, max_length, w.i);
    put_line_ends(con, 2);
    put(con, "Vector 2--->");
    put_line_ends(con, 1);
    element_list(con, w.b, length, max_length, w.i);
    put_line_ends(con, 2);
    put(con, caption);
    put_line_ends(con, 1);
    element_list(con, list.entries, list.count, list.capacity, w.k);
}

} // namespace vectores
