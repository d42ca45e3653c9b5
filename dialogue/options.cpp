// The command line. getopt_long reads it, with its own messages off: the
// refusals are the program's, in Spanish, and name the argument as typed.
#include "dialogue/options.h"

#include "console/text.h"
#include "dialogue/finish.h"

#include <getopt.h>
#include <string_view>

namespace vectores {

namespace {

const char help[] = "Uso: vectores [--help | --version]\n"
                    "\n"
                    "Pide el tamaño de dos vectores de números enteros, de 0 a 20, y sus\n"
                    "elementos, de -32768 a 32767, y muestra pantalla por pantalla su unión,\n"
                    "su intersección y el segundo vector adicionado al primero. Entre una\n"
                    "pantalla y la siguiente espera una tecla cualquiera.\n"
                    "\n"
                    "Los números se escriben como en C: 010 es 8 y 0x1F es 31. Con la salida\n"
                    "redirigida a un archivo o a una tubería escribe todas las pantallas sin\n"
                    "esperar ninguna tecla.\n"
                    "\n"
                    "  --help     muestra esta ayuda y termina\n"
                    "  --version  muestra el nombre, la versión y la licencia y termina\n"
                    "\n"
                    "Informe de los errores a: <vectores@example.org>\n";

// The copyright line is the one in LICENSE, with the (C) of GNU's --version;
// the address in --help is the maintainer's in debian/control.
const char version[] = "vectores " VECTORES_VERSION "\n"
                       "Copyright (C) 2026 Los autores de vectores\n"
                       "Licencia MIT (Expat): <https://opensource.org/license/mit>.\n"
                       "Este programa es software libre: puede modificarlo y redistribuirlo.\n"
                       "No hay NINGUNA GARANTÍA, en la medida en que lo permita la ley.\n";

enum : int { help_option = 1, version_option = 2 }; // no character: there are no short options

// The argument getopt_long has just refused. A long option always takes its
// whole argument, so optind has moved past it. A short option (there are
// none) is refused at the first character after its '-': optind has moved
// past it only when that was the argument's last character.
const char* refused_argument(int argc, char** argv)
{
    const char* before = optind > 1 ? argv[optind - 1] : nullptr;
    if (before != nullptr && before[0] == '-' &&
        (before[1] == '-' || (before[1] == static_cast<char>(optopt) && before[2] == '\0')))
        return before;
    return optind < argc ? argv[optind] : "";
}

// Whether getopt_long has just refused one of the two options because it
// was given an argument ("--help=x"): it then names the option in optopt.
// (A short option, there are none, would be named there by its character.)
bool given_an_argument(const char* refused)
{
    return (optopt == help_option || optopt == version_option) && refused[0] == '-' && refused[1] == '-';
}

} // namespace

command_line read_command_line(int argc, char** argv)
{
    if (argc < 2)
        return {request::run, nullptr}; // the usual case costs no option parsing at all
    static const struct option options[] = {
        {"help", no_argument, nullptr, help_option},
        {"version", no_argument, nullptr, version_option},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (;;) {
        switch (getopt_long(argc, argv, "", options, nullptr)) {
        case -1:
            if (optind < argc)
                return {request::operand, argv[optind]};
            return {request::run, nullptr};
        case help_option:
            return {request::help, nullptr};
        case version_option:
            return {request::version, nullptr};
        default:
            if (given_an_argument(argv[optind - 1]))
                return {request::needless_argument, argv[optind - 1]};
            return {request::unknown_option, refused_argument(argc, argv)};
        }
    }
}

namespace {

// The user's own bytes, in the user's own charset, written as they are; only
// control characters become '?', so that no argument can drive the terminal.
void put_argument(text_output& out, const char* argument)
{
    char safe[256];
    std::size_t len = 0;
    for (const char* p = argument; *p != '\0'; ++p) {
        if (len == sizeof safe) {
            put_as_is(out, safe, len);
            len = 0;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        safe[len++] = c < 0x20 || c == 0x7F ? '?' : *p;
    }
    put_as_is(out, safe, len);
}

// A refusal of the argument, named between the two texts; the status it
// ends the program with.
int refuse(text_output& out, std::string_view before, const char* argument, std::string_view after)
{
    put(out, before);
    put_argument(out, argument);
    put(out, after);
    return 2;
}

} // namespace

int answer_command_line(const command_line& line, int fd)
{
    text_output out;
    text_open(out, fd);
    int status = 0;
    switch (line.what) {
    case request::help:
        put(out, help);
        break;
    case request::version:
        put(out, version);
        break;
    case request::unknown_option:
        status = refuse(out, "vectores: opción no reconocida: «", line.named,
                        "»; «vectores --help» muestra el uso\n");
        break;
    case request::needless_argument:
        status = refuse(out, "vectores: la opción «", line.named,
                        "» no admite argumentos; «vectores --help» muestra el uso\n");
        break;
    case request::operand:
        status = refuse(out, "vectores: no admite argumentos: «", line.named,
                        "»; para leer los números de un archivo: vectores < datos.txt\n");
        break;
    case request::run:
        break;
    }
    return finish(out, status);
}

} // namespace vectores
