#include "dialogue/finish.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vectores {

// The causes a user meets, in the user's language; the C library's own
// message for the rest.
static const char* cause(int error)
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

int finish(console& con, int status)
{
    if (console_close(con))
        return status;
    console complaint;
    console_open_text(complaint, STDERR_FILENO);
    put(complaint, "vectores: error de escritura: ");
    put(complaint, cause(output_error(con)));
    put_line_ends(complaint, 1);
    console_close(complaint);
    return 1;
}

} // namespace vectores
