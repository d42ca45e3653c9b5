// The numbers of one run: the typed length, the two vectors, the three result
// lists with their counts, and the scan indexes the stages share.
#pragma once

#include <cstdint>

namespace vectores {

using element = std::int16_t;

constexpr element max_length = 20;    // a vector holds at most this many elements
constexpr element list_capacity = 50; // union and addition lists
constexpr element meet_capacity = 40; // intersection list

struct workspace {
    element n = 0;                 // typed length; the addition stage then doubles it
    element a[max_length] = {};    // vector 1
    element b[max_length] = {};    // vector 2
    element c[list_capacity] = {}; // union: vector 1, then what vector 2 adds
    element d[meet_capacity] = {}; // intersection
    element e[list_capacity] = {}; // addition: vector 1, then vector 2
    element nec = 0;               // union count
    element pos = 0;               // intersection count
    element hasta = 0;             // typed length, saved before the addition changes n
    element i = 0;                 // scan index: prompts, inner scans, vector display
    element k = 0;                 // scan index: outer scans, result-list display
};

// True while idx is a position below len that the vectors really have: the
// loops over the vectors stay inside them whatever the workspace holds.
constexpr bool within(element idx, element len)
{
    return idx >= 0 && idx < len && idx < max_length;
}

} // namespace vectores
