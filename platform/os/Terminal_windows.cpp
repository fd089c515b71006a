#include "platform/os/Terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

void UseUtf8Output() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  // The runtime leaves a console (and the null device) unbuffered, so that every byte was a write
  // of its own, and a console was handed characters of UTF-8 split in parts. Every line the
  // program prints is flushed whole.
  std::setvbuf(stdout, nullptr, _IOFBF, 4096);
}

}  // namespace platform
