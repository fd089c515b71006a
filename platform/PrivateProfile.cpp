/*
 * Reads and writes single profile values, always loading the whole file into memory and leaving
 * its syntax to ProfileText. Both calls resolve the name through FindFile first, so they look for
 * the file in the same way. A write hands the complete new text to ReplaceFileAtomically.
 */
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/CaseInsensitivePath.h"
#include "platform/ProfileText.h"

namespace platform {
namespace {

std::filesystem::path FindFile(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // Only the last component is matched without regard to case; with no match, a write uses the
  // caller's spelling.
  if (auto found = FindIgnoringCase(folder, file.filename().string())) return *found;
  return file;
}

}  // namespace

uint32_t GetPrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                  std::string_view lpDefault, std::span<char> lpReturnedString,
                                  const std::filesystem::path& lpFileName) {
  if (lpReturnedString.empty()) return 0;
  std::string bytes;
  std::string value(lpDefault);
  if (ReadWholeFile(FindFile(lpFileName), bytes)) {
    if (auto found = ProfileText(std::move(bytes)).Get(lpAppName, lpKeyName)) value = std::move(*found);
  }
  // The last place is kept for the NUL: an 8-character value in a span of 5 gives n = min(8, 4) =
  // 4. The empty span has already returned, so size() - 1 cannot wrap.
  size_t n = std::min(value.size(), lpReturnedString.size() - 1);
  std::copy_n(value.begin(), n, lpReturnedString.begin());
  lpReturnedString[n] = '\0';
  return static_cast<uint32_t>(n);
}

bool WritePrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                std::string_view lpString, const std::filesystem::path& lpFileName) {
  const std::filesystem::path file = FindFile(lpFileName);
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) || ec) {
    // A file that is there but cannot be read must not be replaced by one holding just this key.
    if (ec || !ReadWholeFile(file, bytes)) return false;
  }
  // With no file yet, bytes is empty and the key goes into an empty text.
  ProfileText text(std::move(bytes));
  if (!text.Set(lpAppName, lpKeyName, lpString)) return false;
  return ReplaceFileAtomically(file, text.bytes());
}

}  // namespace platform
