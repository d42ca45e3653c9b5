// The screen flow: every screen of the run, in order, with its pause.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

void run(workspace& w, console& con);

} // namespace vectores
