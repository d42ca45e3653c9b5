// The intersection stage: d is every element of vector 2 also found in vector 1,
// in vector 2's order; pos counts them.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

// Fills the list and its count; the screen is not touched.
void compute_intersection(workspace& w);

// Computes, then shows the result on its screen.
void intersection_stage(workspace& w, console& con);

} // namespace vectores
