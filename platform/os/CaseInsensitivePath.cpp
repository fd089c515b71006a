/*
 * Compares and lowers names by ASCII letters alone, leaving other bytes as they are, and resolves
 * a path one folder at a time. Each name found on disk becomes the folder in which the next is
 * looked up.
 */
#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/PathText.h"

#include <string>
#include <system_error>

namespace platform {
namespace {

char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string ToLowerAscii(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

std::filesystem::path ResolveIgnoringCase(const std::filesystem::path& base,
                                          const std::filesystem::path& relative) {
  std::filesystem::path result = base;
  bool exists = true;
  for (const auto& part : relative) {
    // A trailing slash yields an empty component, which has no entry to look for.
    if (part.empty()) continue;
    if (exists) {
      if (auto found = FindIgnoringCase(result, PathText(part))) {
        result = *found;
        continue;
      }
      // Nothing can exist below a missing folder, so the lookups stop here.
      exists = false;
    }
    result /= part;
  }
  return result;
}

}  // namespace platform
