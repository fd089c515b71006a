/*
 * Looks a name up in one folder, first as spelled and then by reading all the entries, since the
 * file system itself tells case apart.
 */
#include "platform/os/CaseInsensitivePath.h"

#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / std::string(name);
  // The link itself is examined, not its target, so a dangling link still counts as an entry.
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
    // Directory order is unspecified; keeping the smallest name makes the result repeatable.
    if (EqualsIgnoringCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

}  // namespace platform
