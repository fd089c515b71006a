// Reading and writing one key of an INI file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

// The value of `key` in `section` of `file`; "" when the file, the section or the key is missing.
// Read through a 5000-character buffer: a longer value is cut to its first 4999 characters.
// Throws ErrorActualizacion when the file exists but is not a regular file or cannot be read: a
// default taken for an unreadable file would make the run start again from version 0.
std::string LeerIni(const std::filesystem::path& file, std::string_view section, std::string_view key);

// Sets `key` in `section` of `file` to `value`, creating what is missing. A failed write leaves
// the file as it was and returns false, with a short Spanish reason in *error when given.
bool EscribirIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value, std::string* error = nullptr);

}  // namespace updater
