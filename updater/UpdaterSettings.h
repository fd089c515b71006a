// The updater's own settings: optional Updater.ini in the program folder, section [Updater].
// A missing file or key takes the default compiled into the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/HttpTransfer.h"

namespace updater {

struct UpdaterSettings {
  // Host, or host:port, of the update list.
  std::string Host;
  // Further hosts (host or host:port) that serve the same web root, tried when Host fails.
  std::vector<std::string> Mirrors;
  // Address of the game's official web site, shown when no update is available.
  std::string WebSite;
  platform::TransferTimeouts Timeouts;
  // Base64 Ed25519 keys, comma-separated, of which one must have signed the list's manifest;
  // empty: the list and its packages are taken unsigned.
  std::string PublicKey;
  // Progreso=1: porcentaje, barra and velocidad show the downloads' progress. By default (0) they
  // keep their stored "100%", full bar and "Velocidad: 0 kb/s" for the whole run, as the window
  // was made.
  bool Progreso = false;
};

// The highest MinSpeed a setting may ask for, in bytes a second: 100 MiB/s.
inline constexpr int32_t kMaximaMinSpeed = 100 * 1024 * 1024;

// Reads Updater.ini in `carpetaPrograma`: Host, Mirrors (comma-separated, blanks around each
// ignored), WebSite, ConnectTimeout, StallTimeout, ListTimeout, BusyTimeout, MinSpeed (bytes a
// second), MinSpeedTime and Progreso (0 or 1; anything else is 0). A time-out that is not a whole
// number
// of seconds from 1 to 3600, or a MinSpeed that is not one from 1 to kMaximaMinSpeed, takes its
// default, so that no setting can make a transfer wait forever.
// Throws ErrorActualizacion when Updater.ini exists but is not a regular file or cannot be read.
UpdaterSettings LeerUpdaterSettings(const std::filesystem::path& carpetaPrograma);

// Sets PublicKey in Updater.ini of `carpetaPrograma` to `clave` alone, every other byte of the file
// kept; the file is replaced atomically. Throws ErrorActualizacion, with the reason, when it
// cannot be written; the file is then as it was.
void GuardarClavePublica(const std::filesystem::path& carpetaPrograma, const std::string& clave);

// The update list's address: http://HOST/updater.txt.
std::string UrlListaActualizaciones(const UpdaterSettings& settings);

}  // namespace updater
