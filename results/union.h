// The union stage: c is vector 1 as entered, then every element of vector 2 not
// found in vector 1, in vector 2's order; nec counts them.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

// Fills the list and its count; the screen is not touched.
void compute_union(workspace& w);

// Computes, then shows the result on its screen.
void union_stage(workspace& w, console& con);

} // namespace vectores
