#include "platform/os/TempFolder.h"

#include <windows.h>

#include <random>
#include <string>
#include <system_error>

#include "platform/os/WindowsText.h"

namespace platform {

TempFolder::TempFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937 random(seed());
  // CreateDirectoryW fails on an existing name, so a name taken by another process is never shared.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (L"valdoria-" + std::to_wstring(random()));
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::system_error(ErrnoFromWindows(::GetLastError()), std::generic_category(), "CreateDirectoryW");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace platform
