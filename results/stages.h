// The three result stages. Each computes its list into the workspace, and
// then shows it on its screen.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

// c: vector 1 as entered, then every element of vector 2 not found in
// vector 1, in vector 2's order; nec counts them.
void compute_union(workspace& w);
void union_stage(workspace& w, console& con);

// d: every element of vector 2 also found in vector 1, in vector 2's order;
// pos counts them.
void compute_intersection(workspace& w);
void intersection_stage(workspace& w, console& con);

// e: vector 1, then vector 2. hasta keeps the typed length; n becomes twice it.
void compute_addition(workspace& w);
void addition_stage(workspace& w, console& con);

} // namespace vectores
