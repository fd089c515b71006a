#include <windows.h>

#include <string>
#include <utility>

#include "platform/os/SharedLibrary.h"
#include "platform/os/PathText.h"

namespace platform {

std::filesystem::path PathOfLoadedCode(const void* address) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module)) {
    return {};
  }
  // Wide all the way, so that a folder with letters outside the ANSI code page keeps its name.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return {};  // longer than any Windows path
    path.resize(path.size() * 2);
  }
}

bool SharedLibrary::Open(const std::filesystem::path& path, std::string* error) {
  HMODULE handle = ::LoadLibraryW(path.c_str());
  if (handle == nullptr) {
    if (error != nullptr) *error = "LoadLibrary " + PathText(path) + ": error " + std::to_string(::GetLastError());
    return false;
  }
  Close();
  handle_ = handle;
  return true;
}

void* SharedLibrary::Find(const char* name) const noexcept {
  return handle_ != nullptr
             ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name))
             : nullptr;
}

void SharedLibrary::Close() noexcept {
  if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace platform
