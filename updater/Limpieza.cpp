#include "updater/Limpieza.h"

#include "platform/AtomicFile.h"
#include "platform/ModDownload.h"
#include "platform/ModUnZip.h"
#include "updater/Configuracion_Usuario.h"
#include "updater/OrdenEspejos.h"
#include "updater/Packages.h"

namespace updater {

void LimpiarTemporales(const std::filesystem::path& carpetaPrograma) {
  namespace fs = std::filesystem;
  const fs::path tmp = CarpetaDescargas(carpetaPrograma);
  platform::LimpiarDescargasInterrumpidas(tmp);
  const std::string configs = RutaConfiguracion(carpetaPrograma).filename().string();
  std::error_code ec;
  // A zip package may have been extracting into any folder of the installation.
  fs::recursive_directory_iterator it(carpetaPrograma, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string nombre = it->path().filename().string();
    const bool propio = platform::EsTemporalDeDescomprimir(nombre) ||
                        (it.depth() == 0 && platform::IsReplacementTemporary(nombre, configs)) ||
                        (it.depth() == 1 && it->path().parent_path() == tmp &&
                         platform::IsReplacementTemporary(nombre, kArchivoEspejos));
    std::error_code tipo;
    if (propio && it->symlink_status(tipo).type() == fs::file_type::regular) fs::remove(it->path(), tipo);
  }
}

}  // namespace updater
