#include "platform/os/CaseInsensitivePath.h"

#include <windows.h>

#include "platform/os/WindowsText.h"

namespace platform {

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
  // The file system itself ignores case; asking it for the one entry gives the name as stored.
  // Wildcards would make it a search, and no Windows name holds them.
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  const std::filesystem::path wanted = folder / Widen(name);
  // Most lookups (a journal, a leftover) find nothing. Asking for the attributes answers that
  // from the file system alone, where a search opens and closes a handle on the folder (under
  // Wine, three round trips to its server). Any other failure is left to the search to judge.
  if (::GetFileAttributesW(wanted.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(wanted.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return folder / found.cFileName;
}

}  // namespace platform
