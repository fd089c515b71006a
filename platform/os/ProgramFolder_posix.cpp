#include "platform/os/ProgramFolder.h"

namespace platform {

std::filesystem::path ProgramFile() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace platform
