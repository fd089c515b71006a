#include "platform/os/Display.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool DisplayMayBeAvailable() {
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  // The Wayland client library connects to this socket when WAYLAND_DISPLAY is unset.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == '\0') return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", ec);
}

}  // namespace platform
