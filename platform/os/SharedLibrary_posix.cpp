#include "platform/os/SharedLibrary.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace platform {

std::filesystem::path PathOfLoadedCode(const void* address) {
  // /proc/self/maps names the mapped file by its absolute path, whatever relative name the
  // library was loaded by and whatever the current folder is now.
  const auto where = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    int path_at = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &start, &end,
                    &path_at) < 2 || path_at == 0) {
      continue;
    }
    if (where < start || where >= end) continue;
    std::string path = line.substr(static_cast<size_t>(path_at));
    // A file replaced or removed while loaded shows as "PATH (deleted)": no path to give out.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.empty() || path[0] != '/' ||
        (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)) {
      return {};
    }
    return path;
  }
  Dl_info info{};
  if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return path;
  }
  return {};
}

bool SharedLibrary::Open(const std::filesystem::path& path, std::string* error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error != nullptr) {
      const char* why = ::dlerror();
      *error = why != nullptr ? why : path.string();
    }
    return false;
  }
  Close();
  handle_ = handle;
  return true;
}

void* SharedLibrary::Find(const char* name) const noexcept {
  return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

void SharedLibrary::Close() noexcept {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform
