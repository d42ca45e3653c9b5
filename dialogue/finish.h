// The end of a run: the console let go, and output that could not be written
// said on standard error, in one line, as the GNU tools say it.
#pragma once

#include "console/console.h"
#include "console/text.h"

namespace vectores {

// Closes the console, or the text output, and gives the exit status:
// `status`, or 1 when some output could not be written.
int finish(console& con, int status);
int finish(text_output& out, int status);

} // namespace vectores
