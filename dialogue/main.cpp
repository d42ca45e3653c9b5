// vectores: the union, the intersection and the addition of two vectors
// typed at the terminal, each on a screen of its own.
#include "console/console.h"
#include "dialogue/flow.h"
#include "dialogue/workspace.h"

#include <cstring>
#include <unistd.h>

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
                    "  --version  muestra el nombre y la versión y termina\n";

// Writes one text on fd, in the charset of the locale, and ends with status.
int say(int fd, const char* text, int status)
{
    vectores::console con;
    vectores::console_open(con, STDIN_FILENO, fd);
    vectores::put(con, text);
    return vectores::console_close(con) ? status : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return say(STDOUT_FILENO, help, 0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return say(STDOUT_FILENO, "vectores " VECTORES_VERSION "\n", 0);
    if (argc > 1)
        return say(STDERR_FILENO, "vectores: opción no reconocida; «vectores --help» muestra el uso.\n", 2);

    vectores::console con;
    vectores::console_open(con, STDIN_FILENO, STDOUT_FILENO);
    vectores::workspace w;
    vectores::run(w, con);
    return vectores::console_close(con) ? 0 : 1;
}
