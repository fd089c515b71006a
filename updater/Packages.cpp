#include "updater/Packages.h"

#include <exception>
#include <string>

#include "platform/CaseInsensitivePath.h"
#include "platform/ErrnoText.h"
#include "platform/ModDownload.h"
#include "platform/ModUnZip.h"
#include "updater/ErrorActualizacion.h"
#include "updater/archive/Parcheo.h"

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

namespace {

std::string Mayusculas(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Installs the package `a` by its kind. Returns false for a patch that failed for a reason another
// try may cure (it was reported in `box`). REQUIRES: a has at least four characters.
bool Instalar(const std::filesystem::path& carpetaPrograma, const std::filesystem::path& tmp, platform::MsgBox& box,
              const std::string& a) {
  const std::string tipo = Mayusculas(a.substr(a.size() - 3));
  const std::string numero = a.substr(0, a.size() - 4);
  ResultadoParche parche = ResultadoParche::kHecho;
  if (tipo == "BMP") {
    parche = Parchear(carpetaPrograma, box, TipoRecurso::Graficos, numero);
  } else if (tipo == "MAP") {
    parche = Parchear(carpetaPrograma, box, TipoRecurso::Mapas, numero);
  } else if (tipo == "JPG") {
    parche = Parchear(carpetaPrograma, box, TipoRecurso::Interface, numero);
  } else if (tipo == "ZIP") {
    platform::ResultadoDescomprimir r = platform::Descomprimir(tmp / a, carpetaPrograma);
    if (!r) throw ErrorActualizacion(r.descripcion);
  }
  // A fault of the release itself stays reported and passed, as ever: no retry can cure it.
  return parche != ResultadoParche::kFalloDeLaInstalacion;
}

}  // namespace

void InstalarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                             platform::MsgBox& box) {
  const std::filesystem::path tmp = CarpetaDescargas(carpetaPrograma);
  std::string fallidas;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    const std::string& a = run.Actualizaciones(i).Archivo;
    if (!EsNombrePlano(a)) continue;
    if (a.size() < 4) {
      throw ErrorActualizacion("No se puede instalar la actualización \"" + a +
                               "\": su nombre es demasiado corto para tener una extensión.");
    }
    // The download goes whatever its installation did: a failed one is downloaded again next time.
    std::exception_ptr fallo;
    try {
      if (!Instalar(carpetaPrograma, tmp, box, a)) fallidas += (fallidas.empty() ? "" : ", ") + a;
    } catch (...) {
      fallo = std::current_exception();
    }
    const std::filesystem::path descarga = platform::ResolveIgnoringCase(tmp, a);
    std::error_code ec;
    bool borrado = std::filesystem::remove(descarga, ec);
    if (fallo) std::rethrow_exception(fallo);
    if (!borrado) {
      throw ErrorActualizacion("No se pudo borrar la descarga " + descarga.string() + ": " +
                               (ec ? platform::DescribeErrno(ec.value()) : std::string("el archivo no existe")) + ".");
    }
  }
  // Recorded as installed, a failed package would never be tried again.
  if (!fallidas.empty()) {
    throw ErrorActualizacion("No se pudieron instalar las actualizaciones " + fallidas +
                             ". La versión instalada no cambió; se volverá a intentar en el próximo inicio.");
  }
}

}  // namespace updater
