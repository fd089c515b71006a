// Paths as UTF-8 text and back: on Windows the system's UTF-16 names converted, on POSIX the bytes as
// they are. (path::string() and a path made of a narrow string use the Windows code page, or the C
// library's locale, and garble a name such as "Valdoria Año 2".)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path TextPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace platform
