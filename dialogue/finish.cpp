#include "dialogue/finish.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace vectores {

namespace {

// The causes a user meets, in the user's language; the C library's own
// message for the rest.
const char* cause(int error)
{
    switch (error) {
    case ENOSPC:
        return "no queda espacio en el dispositivo";
    case EIO:
        return "error de entrada/salida";
    case EPIPE:
        return "tubería rota";
    case EBADF:
        return "descriptor de archivo no válido";
    case EFBIG:
        return "archivo demasiado grande";
    case EDQUOT:
        return "se ha excedido la cuota de disco";
    default:
        return std::strerror(error);
    }
}

// Says on standard error why the output could not be written; the status.
int complain(int error)
{
    text_output complaint;
    text_open(complaint, STDERR_FILENO);
    put(complaint, "vectores: error de escritura: ");
    put(complaint, cause(error));
    put_line_ends(complaint, 1);
    text_close(complaint);
    return 1;
}

// Says on standard error that the numbers ended early, and what became of it.
void say_input_ended(int missing, bool length_too)
{
    text_output said;
    text_open(said, STDERR_FILENO);
    if (length_too) {
        put(said, "vectores: la entrada terminó antes del tamaño: los vectores quedan vacíos");
    } else {
        put(said, "vectores: la entrada terminó antes de tiempo: ");
        char digits[12];
        std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, missing);
        put_as_is(said, digits, static_cast<std::size_t>(end.ptr - digits));
        put(said, missing == 1 ? " elemento vale 0" : " elementos valen 0");
    }
    put_line_ends(said, 1);
    text_close(said);
}

} // namespace

int finish(console& con, int status)
{
    return console_close(con) ? status : complain(output_error(con));
}

int finish(text_output& out, int status)
{
    return text_close(out) ? status : complain(output_error(out));
}

int finish_run(console& con, const workspace& w)
{
    int missing = numbers_missing(con);
    int status = finish(con, 0);
    if (status == 0 && missing > 0)
        say_input_ended(missing, w.hasta == 0);
    return status;
}

} // namespace vectores
