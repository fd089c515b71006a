#include "updater/Configuracion_Usuario.h"

#include <string>

#include "updater/ErrorActualizacion.h"
#include "updater/General.h"
#include "updater/NumberReading.h"

namespace updater {

std::filesystem::path RutaConfiguracion(const std::filesystem::path& carpetaPrograma) {
  return carpetaPrograma / "Configs.ini";
}

void LeerVersion(const std::filesystem::path& carpetaPrograma, EstadoActualizacion& estado) {
  std::string s = LeerIni(RutaConfiguracion(carpetaPrograma), "INIT", "version");
  estado.VersionActual = CInt(Val(s));
}

void GuardarVersion(const std::filesystem::path& carpetaPrograma, const EstadoActualizacion& estado) {
  // A number's text has a leading blank where its sign would be, as the game has always stored it.
  std::string texto = estado.VersionNueva < 0 ? std::to_string(estado.VersionNueva)
                                              : " " + std::to_string(estado.VersionNueva);
  std::string error;
  if (!EscribirIni(RutaConfiguracion(carpetaPrograma), "INIT", "version", texto, &error)) {
    // Unrecorded, the next start would install the whole release again and call it a success.
    throw ErrorActualizacion("No se pudo guardar la versión instalada (" + std::to_string(estado.VersionNueva) +
                             "): " + error + ". El próximo inicio volverá a instalar las actualizaciones.");
  }
}

}  // namespace updater
