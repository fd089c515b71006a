/*
 * Asks _isatty, whose yes is any nonzero value, not just 1.
 */
#include "platform/Terminal.h"

#include <io.h>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

}  // namespace platform
