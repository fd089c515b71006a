// The program folder: the folder that holds the running executable. Every path of the updater is
// built from it.
#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable (from /proc/self/exe), without a trailing separator.
// Throws std::filesystem::filesystem_error when the platform cannot tell.
std::filesystem::path ProgramFolder();

// The running executable itself, as ProgramFolder() finds it. Throws as ProgramFolder() does.
std::filesystem::path ProgramFile();

}  // namespace platform
