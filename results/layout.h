// The layout the three result screens share: the title, both vectors as they
// were entered, and the result list under its caption.
#pragma once

#include "console/console.h"
#include "dialogue/workspace.h"

namespace vectores {

struct result_list {
    const element* entries;
    element count;
    element capacity;
};

// Writes the screen; the pause that follows writes its own line ends, the
// first of which ends the result list's line.
void show_result(workspace& w, console& con, std::string_view title, element length, std::string_view caption,
                 result_list list);

} // namespace vectores
