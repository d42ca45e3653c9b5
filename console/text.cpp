// Text alone, written through the output and its converter.
#include "console/text.h"

namespace vectores {

void text_open(text_output& t, int fd)
{
    output_open(t.output, fd, false);
}

// The inner close's result goes back unchanged; nothing here acts on it.
bool text_close(text_output& t)
{
    return output_close(t.output);
}

int output_error(const text_output& t)
{
    // Not recursion: t.output has another type, which picks the overload for the inner output, as
    // in the put functions below.
    return output_error(t.output);
}

void put(text_output& t, std::string_view text)
{
    put(t.output, text);
}

void put_line_ends(text_output& t, int count)
{
    put_line_ends(t.output, count);
}

void put_as_is(text_output& t, const char* bytes, std::size_t len)
{
    put_as_is(t.output, bytes, len);
}

} // namespace vectores
