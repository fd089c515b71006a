// A path as UTF-8 text for messages: on Windows the system's UTF-16 names converted, on POSIX the
// bytes as they are. (path::string() would use the Windows code page and can fail there.)
#pragma once

#include <filesystem>
#include <string>

namespace platform {

inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
