/*
 * Asks isatty, which returns 1 for a terminal's descriptor.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace platform
