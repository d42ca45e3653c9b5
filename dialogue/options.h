// The command line: --help and --version, and nothing else.
#pragma once

namespace vectores {

enum class request {
    run,               // no option and no operand: the dialogue
    help,              // --help met
    version,           // --version met
    unknown_option,    // an option the program does not have
    needless_argument, // --help or --version given an argument ("--help=x")
    operand            // an argument that is no option
};

struct command_line {
    request what;
    const char* named; // the argument as typed, for the refusals
};

// Reads the options in order, as the GNU tools do: --help or --version is
// acted on when it is met, and an unknown option met before it is refused.
// After "--" every argument is an operand.
command_line read_command_line(int argc, char** argv);

// Writes on fd what the command line asked for and gives the exit status:
// the help or the version on standard output, a refusal on standard error.
int answer_command_line(const command_line& line, int fd);

} // namespace vectores
