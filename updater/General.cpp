#include "updater/General.h"

#include <span>

#include "platform/ini/PrivateProfile.h"
#include "updater/ErrorActualizacion.h"

namespace updater {

std::string LeerIni(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  // The reader leaves the buffer's spaces after the value's NUL; strip them, then the NUL.
  std::string buffer(5000, ' ');
  std::string error;
  platform::GetPrivateProfileStringA(section, key, "", std::span<char>(buffer), file, &error);
  if (!error.empty()) throw ErrorActualizacion("No se pudo leer la configuración: " + error + ".");
  size_t last = buffer.find_last_not_of(' ');
  buffer.resize(last == std::string::npos ? 0 : last);
  return buffer;
}

bool EscribirIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value, std::string* error) {
  return platform::WritePrivateProfileStringA(section, key, value, file, error);
}

}  // namespace updater
