// The record of the line the cursor stands on, as it was written: how many
// columns it takes and its bytes, for the line editor, which draws behind it
// and writes it again after a stop or a resize. The output feeds it the text
// of the line as it writes that out; the redraw reads it. Kept only while the
// editor is on, so that writing costs no more than without it.
#pragma once

#include <cstddef>

namespace vectores {

struct line_record {
    bool on = false;
    bool utf8 = true; // the line's bytes are UTF-8, else the locale's charset
    int column = 0;
    bool whole = true; // all of the line is in bytes
    std::size_t len = 0;
    char bytes[1024];
};

// Keeps the record from now on, of characters in UTF-8 or else in the
// locale's charset.
void record_open(line_record& r, bool utf8);

bool record_on(const line_record& r);

// A new line starts: nothing of it written yet.
void record_new_line(line_record& r);

// Text of the line, as written.
void record_text(line_record& r, const char* bytes, std::size_t len);

// The columns the line takes, and its bytes; false when they did not all fit.
int record_column(const line_record& r);
bool record_line(const line_record& r, const char*& bytes, std::size_t& len);

} // namespace vectores
