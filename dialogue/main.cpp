// vectores: the union, the intersection and the addition of two vectors
// typed at the terminal, each on a screen of its own.
#include "console/console.h"
#include "dialogue/finish.h"
#include "dialogue/flow.h"
#include "dialogue/options.h"
#include "dialogue/workspace.h"

#include <clocale>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The locale's charset, for everything written and every key read.
    std::setlocale(LC_CTYPE, "");

    vectores::command_line line = vectores::read_command_line(argc, argv);
    switch (line.what) {
    case vectores::request::run:
        break;
    case vectores::request::help:
    case vectores::request::version:
        return vectores::answer_command_line(line, STDOUT_FILENO);
    default:
        return vectores::answer_command_line(line, STDERR_FILENO);
    }

    vectores::console con;
    vectores::console_open(con, STDIN_FILENO, STDOUT_FILENO);
    vectores::workspace w;
    vectores::run(w, con);
    return vectores::finish_run(con, w);
}
