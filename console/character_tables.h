// Properties of characters that the C library has no class for, as sorted
// ranges of code points. Written by tools/character-tables from the Unicode
// Character Database, version 15.0.0: change the tool and run it again,
// never this file.
#pragma once

namespace vectores {

struct code_range {
    char32_t first, last;
};

// Format characters (general category Cf), and the line and paragraph
// separators (Zl, Zp).
// clang-format off
constexpr code_range format_ranges[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};
// clang-format on

} // namespace vectores
