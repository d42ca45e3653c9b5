#include "dialogue/finish.h"

#include <cerrno>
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

} // namespace

int finish(console& con, int status)
{
    return console_close(con) ? status : complain(output_error(con));
}

int finish(text_output& out, int status)
{
    return text_close(out) ? status : complain(output_error(out));
}

} // namespace vectores
