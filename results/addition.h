// The addition stage: e is vector 1, then vector 2. hasta keeps the typed
// length; n becomes twice it.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

// Fills the list and its count; the screen is not touched.
void compute_addition(workspace& w);

// Computes, then shows the result on its screen.
void addition_stage(workspace& w, console& con);

} // namespace vectores
