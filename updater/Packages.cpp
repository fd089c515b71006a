#include "updater/Packages.h"

#include <string>

#include "platform/CaseInsensitivePath.h"
#include "platform/ModDownload.h"
#include "updater/ErrorActualizacion.h"

namespace updater {

bool EsNombrePlano(std::string_view Archivo) {
  return Archivo.find_first_of("\\/:") == std::string_view::npos && Archivo != "." && Archivo != "..";
}

std::filesystem::path CarpetaDescargas(const std::filesystem::path& carpetaPrograma) {
  return platform::ResolveIgnoringCase(carpetaPrograma, "TMP");
}

void DescargarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                              const platform::TransferTimeouts& timeouts, StatusDisplay& estado) {
  const std::filesystem::path tmp = CarpetaDescargas(carpetaPrograma);
  std::string fallidas;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    estado.SetCaption("Descargando " + std::to_string(i) + " de " + std::to_string(run.CantidadActualizaciones) +
                      " actualizaciones");
    const Actualizacion& a = run.Actualizaciones(i);
    if (!EsNombrePlano(a.Archivo)) continue;
    std::string error;
    if (!platform::DescargarArchivo(a.URL, tmp / a.Archivo, timeouts, &error)) {
      fallidas += (fallidas.empty() ? "" : "; ") + a.URL + " (" + error + ")";
    }
  }
  if (!fallidas.empty()) {
    throw ErrorActualizacion("No se pudieron descargar las actualizaciones: " + fallidas +
                             ". No se instaló nada; se volverá a intentar en el próximo inicio.");
  }
}

}  // namespace updater
