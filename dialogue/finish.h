// The end of a run: the console let go, and output that could not be written
// said on standard error, in one line, as the GNU tools say it.
#pragma once

#include "console/console.h"
#include "console/text.h"
#include "dialogue/workspace.h"

namespace vectores {

// Closes the console, or the text output, and gives the exit status:
// `status`, or 1 when some output could not be written.
int finish(console& con, int status);
int finish(text_output& out, int status);

// The end of the dialogue: as finish, with status 0; and in a batch run
// whose numbers ended before all were read (a file or a pipe cut short), one
// line on standard error that says how many are 0 for it, after the last
// screen. The status stays 0: a short input is still a run.
int finish_run(console& con, const workspace& w);

} // namespace vectores
