#include "platform/os/Terminal.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

// Standard output already carries bytes as they are written.
void UseUtf8Output() {}

}  // namespace platform
