#include "platform/os/ProgramFolder.h"

namespace platform {

std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace platform
