// Whether an output stream is a terminal a person looks at (and not a file, a pipe or a log).
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

}  // namespace platform
