// The private profile functions: one key of an INI file read or written. The file is looked up in
// its folder without regard to case (the installation comes from a case-insensitive file system).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini/ProfileText.h"

namespace platform {

// The file as GetPrivateProfileStringA reads it, looked up ignoring case, for reading many keys
// from one parse: nullopt when it is missing, or when it exists but is not a regular file or
// cannot be read (then, when `error` is given, the reason is stored there).
std::optional<ProfileText> ReadPrivateProfile(const std::filesystem::path& lpFileName,
                                              std::string* error = nullptr);

// Copies the value of `lpKeyName` in section `lpAppName` of the file (leading and trailing blanks
// stripped; see ProfileText::Get) into `lpReturnedString`, or `lpDefault` when the file, the
// section or the key is missing. At most lpReturnedString.size() - 1 characters are copied,
// followed by a NUL; the rest of the buffer is left as it was.
// A file that exists but is not a regular file (a FIFO is never waited for) or cannot be read
// also gives the default; then, when `error` is given, the reason is stored there.
// Returns the number of characters copied, NUL excluded. REQUIRES: lpReturnedString is not empty.
uint32_t GetPrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                  std::string_view lpDefault, std::span<char> lpReturnedString,
                                  const std::filesystem::path& lpFileName, std::string* error = nullptr);

// Sets one key in place, creating the file, the section or the key when missing, and keeping every
// other byte of the file. The file is replaced atomically (a crash leaves the old or the new file).
// Returns false, with the file untouched, when the file exists but cannot be read, cannot be
// replaced, is not a regular file, or the key, section or value would break its structure (see
// ProfileText::Set); then, when `error` is given, a short Spanish reason is stored there.
bool WritePrivateProfileStringA(std::string_view lpAppName, std::string_view lpKeyName,
                                std::string_view lpString, const std::filesystem::path& lpFileName,
                                std::string* error = nullptr);

}  // namespace platform
