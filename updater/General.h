// Reading and writing the keys of an INI file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini/ProfileText.h"

namespace updater {

// The value of `key` in `section` of `file`; "" when the file, the section or the key is missing.
// Read through a 5000-character buffer: a longer value is cut to its first 4999 characters.
// Throws ErrorActualizacion when the file exists but is not a regular file or cannot be read: a
// default taken for an unreadable file would make the run start again from version 0.
std::string LeerIni(const std::filesystem::path& file, std::string_view section, std::string_view key);

// An INI file found and parsed once, for the many keys of one settings file: Leer gives what
// LeerIni gives for the file as it was when constructed, and the constructor throws where LeerIni
// would.
class IniLeido {
 public:
  explicit IniLeido(const std::filesystem::path& file);
  std::string Leer(std::string_view section, std::string_view key) const;

 private:
  std::optional<platform::ProfileText> text_;
};

// Sets `key` in `section` of `file` to `value`, creating what is missing. A failed write leaves
// the file as it was and returns false, with a short Spanish reason in *error when given.
bool EscribirIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value, std::string* error = nullptr);

}  // namespace updater
