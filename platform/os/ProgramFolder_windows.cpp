#include "platform/os/ProgramFolder.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace platform {

std::filesystem::path ProgramFile() {
  // The path may be longer than MAX_PATH: grow the buffer until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      throw std::filesystem::filesystem_error(
          "GetModuleFileNameW", std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace platform
