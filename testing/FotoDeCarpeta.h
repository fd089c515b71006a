// For tests: every folder and file below a folder with the SHA-256 of the files' bytes and the
// permission bits, so that "left byte for byte as it was" is one comparison with a short diff.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/crypto/Crypto.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/release/Codificacion.h"

namespace updater::prueba {

inline std::map<std::string, std::string> FotoDeCarpeta(const std::filesystem::path& carpeta) {
  std::map<std::string, std::string> foto;
  for (const auto& e : std::filesystem::recursive_directory_iterator(carpeta)) {
    const std::string nombre = std::filesystem::relative(e.path(), carpeta).string();
    const auto permisos = std::to_string(static_cast<unsigned>(e.symlink_status().permissions()));
    foto[nombre] = e.is_regular_file() ? permisos + ":" + updater::release::Hex(platform::Sha256Of(Leer(e.path()))) : permisos + (e.is_directory() ? "/" : "?");
  }
  return foto;
}

}  // namespace updater::prueba
