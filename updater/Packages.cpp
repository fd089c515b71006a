#include "updater/Packages.h"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/crypto/OverlappedSha256.h"
#include "platform/os/ErrnoText.h"
#include "platform/net/ModDownload.h"
#include "platform/zip/ModUnZip.h"
#include "platform/os/PathText.h"
#include "updater/release/ComprobacionFirma.h"
#include "updater/ErrorActualizacion.h"
#include "updater/ProgresoDescargas.h"
#include "updater/archive/Parcheo.h"

namespace updater {

bool EsNombrePlano(std::string_view Archivo) {
  return Archivo.find_first_of("\\/:") == std::string_view::npos && Archivo != "." && Archivo != "..";
}

std::filesystem::path CarpetaDescargas(const std::filesystem::path& carpetaPrograma) {
  return platform::ResolveIgnoringCase(carpetaPrograma, "TMP");
}

std::vector<std::string> NombresEnDescargas(const EstadoActualizacion& run) {
  std::set<std::string> ocupados;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) ocupados.insert(platform::ToLowerAscii(run.Actualizaciones(i).Archivo));
  std::set<std::string> usados;
  std::vector<std::string> nombres;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    const std::string& archivo = run.Actualizaciones(i).Archivo;
    std::string nombre = archivo;
    for (int k = 2; usados.count(platform::ToLowerAscii(nombre)) != 0; ++k) {
      nombre = archivo + "." + std::to_string(k);
      if (ocupados.count(platform::ToLowerAscii(nombre)) != 0) nombre = archivo;  // a name of the list: the next number
    }
    usados.insert(platform::ToLowerAscii(nombre));
    nombres.push_back(std::move(nombre));
  }
  return nombres;
}

namespace {

constexpr std::string_view kNoCoincide = "no coincide con su firma: ";

// The bytes of every package that will be downloaded: from the signed lines, else as the server
// gives their lengths (nothing when it does not give them all).
std::optional<uint64_t> LongitudTotal(const EstadoActualizacion& run, const platform::TransferTimeouts& timeouts,
                                      std::span<const release::PaqueteFirmado> firmados,
                                      const platform::Servidores* servidores) {
  platform::TransferOptions options;
  options.timeouts = timeouts;
  uint64_t total = 0;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    const Actualizacion& a = run.Actualizaciones(i);
    if (!EsNombrePlano(a.Archivo)) continue;
    std::optional<uint64_t> length = firmados.empty() ? platform::HttpContentLength(
                                                          servidores ? servidores->EnElPreferido(a.URL) : a.URL, options)
                                                      : firmados[static_cast<size_t>(i - 1)].longitud;
    if (!length) return std::nullopt;
    total += *length;
  }
  return total;
}

// Downloads one package, telling `recibidos` the bytes written so far; with its signed line,
// checks the bytes as they are written and removes a file that differs. Returns false with the
// reason in `error`, and `rechazada` set when the bytes differed from the signed line;
// `reanudada` says whether they joined a kept part to a partial answer (as DescargarArchivo's).
bool DescargarUnaVez(const Actualizacion& a, const std::filesystem::path& destino,
                     const platform::TransferTimeouts& timeouts, const release::PaqueteFirmado* firmado,
                     platform::Servidores* servidores, std::string& error,
                     const std::function<void(uint64_t)>& recibidos, bool& rechazada, bool& reanudada) {
  rechazada = false;
  std::optional<platform::OverlappedSha256> hash;
  uint64_t longitud = 0;
  const auto observar = [&](uint64_t at, std::string_view piece) {
    // A download that starts over is counted, and hashed, from its first byte again.
    if (at == 0) {
      longitud = 0;
      if (firmado != nullptr) hash.emplace();
    }
    if (at != longitud) throw platform::TransferError("los datos del paquete no llegaron en orden");
    longitud += piece.size();
    if (firmado != nullptr) {
      // Stopped at once: a server cannot fill the disk with bytes nobody signed.
      if (longitud > firmado->longitud) {
        rechazada = true;
        throw platform::TransferError(std::string(kNoCoincide) + "tiene más de " +
                                      std::to_string(firmado->longitud) + " bytes");
      }
      hash->Update(piece);
    }
    if (recibidos) recibidos(longitud);
  };
  platform::Reintentos reintentos;
  reintentos.servidores = servidores;
  if (!platform::DescargarArchivo(a.URL, destino, timeouts, reintentos, &error, observar, &reanudada)) return false;
  if (firmado == nullptr) return true;
  if (!hash) hash.emplace();  // an empty body shows no piece
  const std::string diferencia = release::DiferenciaPaquete(*firmado, longitud, hash->Final());
  if (diferencia.empty()) return true;
  std::error_code ec;
  std::filesystem::remove(destino, ec);
  rechazada = true;
  error = std::string(kNoCoincide) + diferencia;
  return false;
}

// As DescargarUnaVez (`rechazada` as there, for the last try); a signed package whose bytes joined
// a kept part to a partial answer and then differ from its signature may owe that to the join: the
// part was kept by an earlier run (written by another version of the file, or damaged on the disk)
// or by an earlier try of this one (the file replaced on the server between the two answers, a
// mirror's other copy under the same validator). It is downloaded once more, whole, before it
// counts as failed; never more than once. The server whose answer brought refused bytes is tried
// after the others, by that whole try and by the rest of the run: a mirror's wrong copy would
// fail it again where the host or another mirror has the right one.
bool Descargar(const Actualizacion& a, const std::filesystem::path& destino, const platform::TransferTimeouts& timeouts,
               const release::PaqueteFirmado* firmado, platform::Servidores* servidores, std::string& error,
               const std::function<void(uint64_t)>& recibidos, bool& rechazada) {
  bool reanudada = false;
  const auto intentar = [&] {
    if (DescargarUnaVez(a, destino, timeouts, firmado, servidores, error, recibidos, rechazada, reanudada)) return true;
    if (rechazada && servidores != nullptr) servidores->DesconfiarDelUltimo();
    return false;
  };
  if (intentar()) return true;
  // A refusal by the signature keeps nothing to resume (checked all the same): the next try is whole.
  if (!reanudada || !rechazada || platform::HayDescargaParcial(destino)) return false;
  return intentar();
}

}  // namespace

void DescargarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                              const platform::TransferTimeouts& timeouts, StatusDisplay& estado,
                              std::span<const release::PaqueteFirmado> firmados, ProgressDisplay* progreso,
                              platform::Servidores* servidores) {
  const std::filesystem::path tmp = CarpetaDescargas(carpetaPrograma);
  std::optional<ProgresoDescargas> progress;
  if (progreso != nullptr) {
    progress.emplace(*progreso, LongitudTotal(run, timeouts, firmados, servidores), run.CantidadActualizaciones);
  }
  std::function<void(uint64_t)> recibidos;
  if (progress) recibidos = [&progress](uint64_t bytes) { progress->Recibidos(bytes); };
  const std::vector<std::string> nombres = NombresEnDescargas(run);
  std::string fallidas;
  bool firmaFallida = false;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    estado.SetCaption("Descargando " + std::to_string(i) + " de " + std::to_string(run.CantidadActualizaciones) +
                      " actualizaciones");
    const Actualizacion& a = run.Actualizaciones(i);
    if (!EsNombrePlano(a.Archivo)) continue;
    if (progress) progress->Empieza(i);
    std::string error;
    const release::PaqueteFirmado* firmado = firmados.empty() ? nullptr : &firmados[static_cast<size_t>(i - 1)];
    bool rechazada = false;
    if (!Descargar(a, tmp / nombres[static_cast<size_t>(i - 1)], timeouts, firmado, servidores, error, recibidos,
                   rechazada)) {
      fallidas += (fallidas.empty() ? "" : "; ") + a.URL + " (" + error + ")";
      firmaFallida = firmaFallida || rechazada;
    }
  }
  if (progress && fallidas.empty()) progress->Termina();
  // Bytes that differ from their signature are no fault of the player's connection: the player
  // is told what to do.
  if (firmaFallida) throw release::ErrorFirma("no se pudieron descargar las actualizaciones: " + fallidas);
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

// Makes the patches of `sesion` durable. Throws ErrorActualizacion.
void TerminarParches(SesionDeParches& sesion) {
  try {
    sesion.Terminar();
  } catch (const platform::FileError& e) {
    throw ErrorActualizacion(std::string("No se pudieron guardar en el disco los recursos parcheados: ") + e.what() +
                             ". La versión instalada no cambió; se volverá a intentar en el próximo inicio.");
  }
}

// Installs the package `a`, downloaded as `descarga`, by its kind. Returns false for a patch that
// failed for a reason another try may cure (it was reported in `box`).
// REQUIRES: a has at least four characters.
bool Instalar(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
              const std::filesystem::path& descarga, platform::MsgBox& box, const std::string& a) {
  const std::string tipo = Mayusculas(a.substr(a.size() - 3));
  const std::string numero = a.substr(0, a.size() - 4);
  ResultadoParche parche = ResultadoParche::kHecho;
  if (tipo == "BMP") {
    parche = Parchear(sesion, carpetaPrograma, box, TipoRecurso::Graficos, numero, descarga);
  } else if (tipo == "MAP") {
    parche = Parchear(sesion, carpetaPrograma, box, TipoRecurso::Mapas, numero, descarga);
  } else if (tipo == "JPG") {
    parche = Parchear(sesion, carpetaPrograma, box, TipoRecurso::Interface, numero, descarga);
  } else if (tipo == "ZIP") {
    // A zip may bring a whole new archive: no journal of an earlier patch may outlive it.
    TerminarParches(sesion);
    platform::ResultadoDescomprimir r = platform::Descomprimir(descarga, carpetaPrograma);
    if (!r) throw ErrorActualizacion(r.descripcion);
  }
  // A fault of the release itself stays reported and passed, as ever: no retry can cure it.
  return parche != ResultadoParche::kFalloDeLaInstalacion;
}

}  // namespace

void InstalarActualizaciones(const EstadoActualizacion& run, const std::filesystem::path& carpetaPrograma,
                             platform::MsgBox& box) {
  const std::filesystem::path tmp = CarpetaDescargas(carpetaPrograma);
  // The patches between zips are flushed together: one journal and one flush per archive.
  SesionDeParches sesion(platform::RealFileAccess());
  const std::vector<std::string> nombres = NombresEnDescargas(run);
  std::string fallidas;
  for (int i = 1; i <= run.CantidadActualizaciones; ++i) {
    const std::string& a = run.Actualizaciones(i).Archivo;
    if (!EsNombrePlano(a)) continue;
    if (a.size() < 4) {
      throw ErrorActualizacion("No se puede instalar la actualización \"" + a +
                               "\": su nombre es demasiado corto para tener una extensión.");
    }
    // The download goes whatever its installation did: a failed one is downloaded again next time.
    const std::filesystem::path descarga = platform::ResolveIgnoringCase(tmp, nombres[static_cast<size_t>(i - 1)]);
    std::exception_ptr fallo;
    try {
      if (!Instalar(sesion, carpetaPrograma, descarga, box, a)) fallidas += (fallidas.empty() ? "" : ", ") + a;
    } catch (...) {
      fallo = std::current_exception();
    }
    std::error_code ec;
    bool borrado = std::filesystem::remove(descarga, ec);
    if (fallo) std::rethrow_exception(fallo);
    if (!borrado) {
      throw ErrorActualizacion("No se pudo borrar la descarga " + platform::PathText(descarga) + ": " +
                               (ec ? platform::DescribeErrno(ec.value()) : std::string("el archivo no existe")) + ".");
    }
  }
  TerminarParches(sesion);
  // Recorded as installed, a failed package would never be tried again.
  if (!fallidas.empty()) {
    throw ErrorActualizacion("No se pudieron instalar las actualizaciones " + fallidas +
                             ". La versión instalada no cambió; se volverá a intentar en el próximo inicio.");
  }
}

}  // namespace updater
