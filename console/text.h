// A writer of text alone, for what the program says outside the dialogue:
// --help, --version, a message on standard error. The output, with its
// converter, and nothing of the terminal: no clearing, no keys, no terminfo.
#pragma once

#include "console/output.h"

#include <cstddef>
#include <string_view>

namespace vectores {

struct text_output {
    output_state output;
};

// Writes on fd, in the charset of the locale main has set.
void text_open(text_output& t, int fd);

// Writes out whatever is pending. Returns false when some of it could not
// be written (output_error says why).
bool text_close(text_output& t);
int output_error(const text_output& t);

// Texts are UTF-8, converted as the console's are.
void put(text_output& t, std::string_view text);
void put_line_ends(text_output& t, int count);

// Bytes already in the locale's charset, such as the user's own arguments.
void put_as_is(text_output& t, const char* bytes, std::size_t len);

} // namespace vectores
