#include "platform/os/TempFolder.h"

#include <stdlib.h>

#include <cerrno>

#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "valdoria-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace platform
