// Whether an output stream is a terminal a person looks at (and not a file, a pipe or a log).
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

// Makes standard output carry the program's text as it is: UTF-8 bytes and "\n" line ends. (A
// Windows console would show them in its own code page, and its C library would write "\r\n".)
// Standard output may then be fully buffered: a writer flushes what it wants seen.
void UseUtf8Output();

}  // namespace platform
