// A plain reading of numbers in the notation of C's integer literals, for the
// fuzz targets to compare the program's reader with: it skips the white
// space by hand, writes out the refusals the reader documents and leaves
// the value to strtoll, saturated as the reader saturates it. It neither
// calls nor copies the reader.
#pragma once

#include "console/input.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace plain {

using vectores::number_read;

constexpr long bound = 1L << 40; // the saturation the reader documents

inline bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_decimal(char c)
{
    return c >= '0' && c <= '9';
}

inline bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

inline bool is_hex(char c)
{
    return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct reading {
    number_read kind;
    long value;
    std::size_t next; // where the next read starts
};

// One read of text (NUL-terminated past its size, NULs inside) from `at`.
inline reading plain_read(const std::string& text, std::size_t at)
{
    std::size_t size = text.size();
    while (at < size && is_blank(text[at]))
        ++at;
    if (at == size)
        return {number_read::end, 0, at};
    // A sign only right before a digit; strtoll would skip nothing else
    // here, but the refusal leaves the character after the sign unread.
    std::size_t digits = at + (text[at] == '+' || text[at] == '-' ? 1 : 0);
    if (digits == size || !is_decimal(text[digits]))
        return {number_read::not_a_number, 0, digits};
    if (text[digits] == '0') {
        char second = digits + 1 < size ? text[digits + 1] : ' ';
        // 0x takes a hex digit: strtoll would read a 0 and leave the x.
        if (second == 'x' || second == 'X') {
            if (digits + 2 == size || !is_hex(text[digits + 2]))
                return {number_read::not_a_number, 0, digits + 2};
        } else if (!is_octal(second)) {
            // A zero on its own, whatever follows (strtoll of a newer C
            // reads 0b as binary).
            return {number_read::number, 0, digits + 1};
        }
    }
    char* stop = nullptr;
    long long value = std::strtoll(text.c_str() + at, &stop, 0);
    if (value > bound)
        value = bound;
    if (value < -bound)
        value = -bound;
    return {number_read::number, static_cast<long>(value), static_cast<std::size_t>(stop - text.c_str())};
}

// The line thrown away after a refusal: up to its line end, included.
inline std::size_t plain_discard(const std::string& text, std::size_t at)
{
    std::size_t end = text.find('\n', at);
    return end == std::string::npos ? text.size() : end + 1;
}

} // namespace plain
