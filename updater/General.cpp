#include "updater/General.h"

#include "platform/ini/PrivateProfile.h"
#include "updater/ErrorActualizacion.h"

namespace updater {

// The length a value keeps through the reader's 5000-character buffer and its NUL.
constexpr size_t kLargoMaximo = 4999;

IniLeido::IniLeido(const std::filesystem::path& file) {
  std::string error;
  text_ = platform::ReadPrivateProfile(file, &error);
  if (!error.empty()) throw ErrorActualizacion("No se pudo leer la configuración: " + error + ".");
}

std::string IniLeido::Leer(std::string_view section, std::string_view key) const {
  if (!text_) return "";
  std::optional<std::string> value = text_->Get(section, key);
  if (!value) return "";
  if (value->size() > kLargoMaximo) value->resize(kLargoMaximo);
  return std::move(*value);
}

std::string LeerIni(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  return IniLeido(file).Leer(section, key);
}

bool EscribirIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value, std::string* error) {
  return platform::WritePrivateProfileStringA(section, key, value, file, error);
}

}  // namespace updater
