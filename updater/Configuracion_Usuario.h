// The installed version of the game, kept in the game's settings file Configs.ini.
#pragma once

#include <filesystem>

#include "updater/EstadoActualizacion.h"

namespace updater {

// The game's settings file: the program folder followed by Configs.ini.
std::filesystem::path RutaConfiguracion(const std::filesystem::path& carpetaPrograma);

// Sets estado.VersionActual from key "version" of section "INIT" (0 when missing or not a number).
// Throws ErrorActualizacion when the stored version rounds outside -32768 ... 32767, or when
// Configs.ini exists but is not a regular file or cannot be read.
void LeerVersion(const std::filesystem::path& carpetaPrograma, EstadoActualizacion& estado);

// Records estado.VersionNueva as key "version" of section "INIT": " 7" for 7, "-3" for -3.
// Every other byte of the file is kept. Throws ErrorActualizacion, with the reason, when the
// version cannot be recorded; the file is then as it was.
void GuardarVersion(const std::filesystem::path& carpetaPrograma, const EstadoActualizacion& estado);

}  // namespace updater
