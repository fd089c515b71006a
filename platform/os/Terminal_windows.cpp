#include "platform/os/Terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

void UseUtf8Output() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace platform
