/*
 * Maps the errno values that file operations commonly give to fixed Spanish phrases, and builds a
 * text with the number for the others. The phrases carry no capital or full stop, so they can end
 * a longer message.
 */
#include "platform/os/ErrnoText.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string DescribeErrno(int error) {
  switch (error) {
    case ENOENT: return "no existe";
    case EACCES:
    case EPERM: return "permiso denegado";
    case ENOSPC: return "no queda espacio en el disco";
#ifdef EDQUOT  // Windows has no disk quotas in errno
    case EDQUOT: return "se ha agotado la cuota de disco";
#endif
    case EIO: return "error de entrada/salida";
    case EROFS: return "el sistema de archivos es de solo lectura";
    case EISDIR: return "no es un archivo normal";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EFBIG: return "el archivo es demasiado grande";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ENOEXEC: return "no es un programa";
    case ETXTBSY: return "el archivo está en uso";
    case ENOMEM: return "no queda memoria";
    case EEXIST: return "ya existe";
    case ENOTEMPTY: return "la carpeta no está vacía";
    // On Linux, EINVAL (22) becomes "error del sistema 22 (Invalid argument)"; the part in
    // brackets follows the C library's locale.
    default: return "error del sistema " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

}  // namespace platform
