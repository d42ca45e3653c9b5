// The first three screens: the length, then the elements of both vectors.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

// Reads n, from 0 to 20.
void enter_length(workspace& w, console& con);

// Reads a[0..n-1], copying each element into c and e as well.
void enter_vector1(workspace& w, console& con);

// Reads b[0..n-1].
void enter_vector2(workspace& w, console& con);

} // namespace vectores
