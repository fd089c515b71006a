#include "updater/Limpieza.h"

#include <optional>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/FolderWalk.h"
#include "platform/net/ModDownload.h"
#include "platform/os/PathText.h"
#include "platform/os/TemporaryName.h"
#include "updater/Configuracion_Usuario.h"
#include "updater/OrdenEspejos.h"
#include "updater/Packages.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using platform::TemporaryKind;

// Whether the cleanup removes the file `nombre` at `depth` below the installation: only a
// temporary that the updater itself makes there, never a file of the same form a player made.
// `enDescargas`: it lies in the download folder.
bool EsPropio(const platform::ParsedTemporary& t, int depth, bool enDescargas, const std::string& configs) {
  switch (t.kind) {
    case TemporaryKind::kExtraction:  // a zip package may have been extracting into any folder
    case TemporaryKind::kRemoval:
    case TemporaryKind::kSetAside:
      return true;
    case TemporaryKind::kReplacement:  // the settings files that the updater rewrites
      return (depth == 0 &&
              (platform::EqualsIgnoringCase(t.of, configs) || platform::EqualsIgnoringCase(t.of, "Updater.ini"))) ||
             (enDescargas && platform::EqualsIgnoringCase(t.of, kArchivoEspejos));  // the kept mirror order
    case TemporaryKind::kStaged:  // the program's next version: put in place when the run has ended
    case TemporaryKind::kPartial:  // the download folder's: resumable ones stay (below)
    case TemporaryKind::kPartialRecord:
    case TemporaryKind::kOldPartial:
      return false;
  }
  return false;
}

}  // namespace

void LimpiarTemporales(const fs::path& carpetaPrograma) {
  const fs::path tmp = CarpetaDescargas(carpetaPrograma);
  platform::LimpiarDescargasInterrumpidas(tmp);
  const std::string configs = platform::PathText(RutaConfiguracion(carpetaPrograma).filename());
  // A link is neither followed nor removed: what it leads to is not the installation's.
  platform::WalkFolder(carpetaPrograma, [&](const platform::FolderEntry& e) {
    if (e.kind != platform::EntryKind::kFile) return e.kind == platform::EntryKind::kFolder;
    const std::optional<platform::ParsedTemporary> t = platform::ParseTemporaryName(platform::PathText(e.path.filename()));
    const bool enDescargas = e.depth == 1 && e.path.parent_path() == tmp;
    if (t && EsPropio(*t, e.depth, enDescargas, configs)) {
      std::error_code ec;
      fs::remove(e.path, ec);
    }
    return false;
  });
}

}  // namespace updater
