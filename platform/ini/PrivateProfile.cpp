/*
 * Finds the file on disk whatever the case of its name, reads it whole and leaves the parsing and
 * editing to ProfileText. Reads and writes resolve the path through the same helper, so a key
 * written under one spelling is found again under another. Nothing is cached between calls: each
 * one reads the file anew.
 */
#include "platform/ini/PrivateProfile.h"

#include <algorithm>
#include <string>

#include "platform/os/AtomicFile.h"
#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/PathText.h"
#include "platform/ini/ProfileText.h"
#include "platform/os/RegularFile.h"

namespace platform {
namespace {

std::filesystem::path FindFile(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // With no match the path goes back as given: a read then finds nothing, and a write creates the
  // file under the caller's spelling.
  if (auto found = FindIgnoringCase(folder, PathText(file.filename()))) return *found;
  return file;
}

}  // namespace

std::optional<ProfileText> ReadPrivateProfile(const std::filesystem::path& lpFileName, std::string* error) {
  const std::filesystem::path file = FindFile(lpFileName);
  std::string bytes;
  std::string problem;
  const ReadResult read = ReadRegularFile(file, bytes, &problem);
  if (read == ReadResult::kRead) return ProfileText(std::move(bytes));
  // A missing file is an ordinary outcome, so `error` is left alone for it.
  if (read == ReadResult::kFailed && error != nullptr) *error = "no se pudo leer " + PathText(file) + ": " + problem;
  return std::nullopt;
}

uint32_t GetPrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                  std::string_view lpDefault, std::span<char> lpReturnedString,
                                  const std::filesystem::path& lpFileName, std::string* error) {
  if (lpReturnedString.empty()) return 0;
  std::string value(lpDefault);
  if (const auto text = ReadPrivateProfile(lpFileName, error)) {
    // A key present with an empty value gives "", not the default.
    if (auto found = text->Get(lpAppName, lpKeyName)) value = std::move(*found);
  }
  // One place is kept for the NUL: "hello" into 4 characters gives n = min(5, 3) = 3, so "hel". An
  // empty buffer has returned above, since its size() - 1 would wrap around.
  size_t n = std::min(value.size(), lpReturnedString.size() - 1);
  std::copy_n(value.begin(), n, lpReturnedString.begin());
  lpReturnedString[n] = '\0';
  return static_cast<uint32_t>(n);
}

bool WritePrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                std::string_view lpString, const std::filesystem::path& lpFileName,
                                std::string* error) {
  const std::filesystem::path file = FindFile(lpFileName);
  std::string bytes;
  std::string problem;
  // A file that is there but cannot be read must not be replaced by one holding just this key.
  if (ReadRegularFile(file, bytes, &problem) == ReadResult::kFailed) {
    if (error != nullptr) *error = "no se pudo leer " + PathText(file) + ": " + problem;
    return false;
  }
  // For a missing file `bytes` is empty here, and Set builds the section and key from nothing.
  ProfileText text(std::move(bytes));
  if (!text.Set(lpAppName, lpKeyName, lpString)) {
    if (error != nullptr) *error = "la clave o el valor no se pueden escribir en " + PathText(file);
    return false;
  }
  return ReplaceFileAtomically(file, text.bytes(), error);
}

}  // namespace platform
