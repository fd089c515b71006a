/*
 * Finds existing files from names whose letter case may differ. A path is resolved one part at a
 * time, each looked up in the folder found so far, and an exact match is tried before the folder
 * is listed. A part that is not found is no error: the path is still returned.
 */
#include "platform/CaseInsensitivePath.h"

#include <string>
#include <system_error>

namespace platform {
namespace {

// Folds ASCII letters only; the bytes of accented letters in UTF-8 must match exactly.
char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / std::string(name);
  if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found &&
      !ec) {
    return exact;
  }
  std::optional<std::string> best;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string entry = it->path().filename().string();
    // Listing order is unspecified, so the smallest name in byte order wins: for mapa.dat,
    // MAPA.dat beats Mapa.dat.
    if (EqualsIgnoringCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

std::filesystem::path ResolveIgnoringCase(const std::filesystem::path& base,
                                          const std::filesystem::path& relative) {
  std::filesystem::path result = base;
  bool exists = true;
  for (const auto& part : relative) {
    if (part.empty()) continue;
    if (exists) {
      if (auto found = FindIgnoringCase(result, part.string())) {
        result = *found;
        continue;
      }
      // From here on there is no folder to search, so the remaining parts are appended as given.
      exists = false;
    }
    result /= part;
  }
  return result;
}

}  // namespace platform
