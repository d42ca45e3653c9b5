// vectores: the union, the intersection and the addition of two vectors
// typed at the terminal, each on a screen of its own.
#include "console/console.h"
#include "dialogue/flow.h"
#include "dialogue/workspace.h"

#include <unistd.h>

int main()
{
    vectores::console con;
    vectores::console_open(con, STDIN_FILENO, STDOUT_FILENO);
    vectores::workspace w;
    vectores::run(w, con);
    return vectores::console_close(con) ? 0 : 1;
}
