// Starting another program without waiting for it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The window style of the original platform's program start: 1 opens it normally with the focus.
inline constexpr int kVbNormalFocus = 1;

// Starts the program file `path` as a new process, with no arguments, the folder `carpeta` as
// its working directory, the caller's environment and standard streams, and returns without
// waiting for it. `windowStyle` is the window style the program should open with; on this
// platform a program opens its own windows as it likes, so it is not passed on.
// Returns the new process's id. Throws std::runtime_error with a Spanish description when the
// file cannot be started (missing, not executable, not a program).
int Shell(const std::filesystem::path& path, const std::filesystem::path& carpeta, int windowStyle);

}  // namespace platform
