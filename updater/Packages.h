// Downloading every package of the update table into TMP/, then installing them in table order:
// a .BMP, .JPG or .MAP is patched into its resource archive, a .ZIP extracted over the
// installation, and every download is deleted afterwards.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpTransfer.h"
#include "platform/ui/MsgBox.h"
#include "platform/net/Servidores.h"
#include "updater/EstadoActualizacion.h"
#include "updater/StatusDisplay.h"
#include "updater/release/Manifiesto.h"

namespace updater {

// True when `Archivo` may be used as a file name inside TMP/: it holds no "\", "/" or ":" and is
// neither "." nor "..". Entries with other names are passed over by both loops.
bool EsNombrePlano(std::string_view Archivo);

// The download folder: TMP in the program folder (any case); it must exist.
std::filesystem::path CarpetaDescargas(const std::filesystem::path& carpetaPrograma);

// The name in the download folder of each entry's package, entry i at i - 1: its Archivo; for an
// entry whose Archivo an earlier entry has too (letters compared without regard to case, as the
// folder may compare them), Archivo + "." + the lowest number from 2 on that makes a name no
// entry has. So every entry downloads into, and installs from, a file of its own, and the same
// list gives the same names again (a cut download resumes at the next start).
std::vector<std::string> NombresEnDescargas(const EstadoActualizacion& run);

// Downloads entries 1 ... run.CantidadActualizaciones into the download folder (NombresEnDescargas), showing
// "Descargando i de n actualizaciones" in `estado` before each.
// With `firmados` (the signed line of entry i at i - 1), each package's length and SHA-256 are
// checked as it streams in; one that differs is removed and counts as a failed download.
// With `progreso`, the progress is shown while the packages download (their lengths from the
// signed lines, else asked of the server first), 100 % once all arrived.
// With `servidores`, each package is downloaded through them (the mirrors of the list's host).
// Throws ErrorActualizacion naming every package whose download failed, once all were tried, so
// that nothing is installed from an incomplete set; release::ErrorFirma when one of them differs
// from its signed line.
// REQUIRES: firmados empty or holding run.CantidadActualizaciones lines.
void DescargarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                              const platform::TransferTimeouts& timeouts, StatusDisplay& estado,
                              std::span<const release::PaqueteFirmado> firmados = {},
                              ProgressDisplay* progreso = nullptr, platform::Servidores* servidores = nullptr);

// Installs entries 1 ... run.CantidadActualizaciones in order, each from its own download, by the last three characters
// of its Archivo (upper-cased): BMP, MAP and JPG are patched into their archive as the resource
// numbered by the name without its last four characters (a failed patch is reported in `box` and
// the loop goes on), ZIP is extracted over the program folder, anything else is not installed.
// Every downloaded file is deleted afterwards, whatever happened. Entries whose Archivo is not a
// plain file name are passed over.
// Throws ErrorActualizacion for an Archivo of fewer than four characters, a failed extraction
// (naming the package) and a download that cannot be deleted; and, once every package was tried,
// naming the packages whose patch failed for a reason of the installation (a file that cannot be
// read or written, a full disk), so that the version is not recorded and the next start tries
// again. A patch that fails because of the package itself (a name that is no resource number, an
// empty package) is only reported.
void InstalarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                             platform::MsgBox& box);

}  // namespace updater
