#include "updater/Limpieza.h"

#include <optional>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/net/ModDownload.h"
#include "platform/os/PathText.h"
#include "platform/os/RegularFile.h"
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
  std::error_code ec;
  fs::recursive_directory_iterator it(carpetaPrograma, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    // A link is neither followed nor removed: what it leads to is not the installation's.
    if (platform::IsLink(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    const std::optional<platform::ParsedTemporary> t = platform::ParseTemporaryName(platform::PathText(it->path().filename()));
    std::error_code tipo;
    const bool enDescargas = it.depth() == 1 && it->path().parent_path() == tmp;
    if (t && EsPropio(*t, it.depth(), enDescargas, configs) && it->symlink_status(tipo).type() == fs::file_type::regular) {
      fs::remove(it->path(), tipo);
    }
  }
}

}  // namespace updater
