#include "updater/archive/Parcheo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/PathText.h"
#include "platform/os/VisibleText.h"
#include "updater/archive/ArchivoRecursos.h"
#include "updater/archive/Journal.h"
#include "updater/archive/LittleEndian.h"

namespace updater {
namespace {

// A name that stays a single file inside the download folder.
bool NombreSeguro(std::string_view nombre) {
  return !nombre.empty() && nombre != "." && nombre != ".." &&
         nombre.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string NoEsNumero(std::string_view numero) {
  return "el nombre del paquete \"" + std::string(numero) + "\" no es un número de recurso";
}

// True when resource `n` of the archive already holds exactly `paquete`: the patch would change
// nothing its index does not already say. REQUIRES: the entries of `leido` are consistent.
bool YaContiene(platform::File& archivo, const ArchivoLeido& leido, int64_t n, std::span<const std::byte> paquete) {
  if (n > leido.cabecera.NumArchivos) return false;
  const EntradaIndice& e = leido.indice[static_cast<size_t>(n)];
  if (e.Posicion == 0 || static_cast<uint64_t>(e.Longitud) != paquete.size()) return false;
  std::vector<std::byte> trozo(std::min<size_t>(paquete.size(), 1 << 20));
  for (size_t hecho = 0; hecho < paquete.size(); hecho += trozo.size()) {
    const auto parte = paquete.subspan(hecho, std::min(trozo.size(), paquete.size() - hecho));
    const auto leida = std::span(trozo).first(parte.size());
    platform::ReadExactlyAt(archivo, static_cast<uint64_t>(e.Posicion) - 1 + hecho, leida);
    if (!std::equal(leida.begin(), leida.end(), parte.begin())) return false;
  }
  return true;
}

template <typename T>
void EscribirEntero(platform::File& archivo, uint64_t offset, T valor) {
  std::array<std::byte, sizeof(T)> bytes;
  PonerLE<T>(bytes, valor);
  archivo.WriteAt(offset, bytes);
}

}  // namespace

SesionDeParches::~SesionDeParches() {
  try {
    Terminar();
  } catch (const platform::FileError&) {
    // The journals that stay are played back by the next recovery.
  }
}

SesionDeParches::Abierto* SesionDeParches::Buscar(const std::filesystem::path& archivo) {
  for (Abierto& a : abiertos_) {
    if (a.archivo == archivo) return &a;
  }
  return nullptr;
}

void SesionDeParches::Olvidar(const std::filesystem::path& archivo) {
  std::erase_if(abiertos_, [&](const Abierto& a) { return a.archivo == archivo; });
}

void SesionDeParches::Terminar() {
  std::exception_ptr primero;
  for (const Abierto& a : abiertos_) {
    std::unique_ptr<platform::File> file;
    try {
      file = fs_.Open(a.archivo, platform::OpenMode::kReadWrite);
      file->Sync();
      // The session's patches of this archive count as made once its journal is gone.
      fs_.Remove(a.ruta);
    } catch (const platform::FileError&) {
      if (!primero) primero = std::current_exception();
      try {
        if (file) {
          DeshacerConJournal(*file, a.journal);
          BorrarJournal(fs_, a.ruta);
        }
      } catch (const platform::FileError&) {
        // The journal stays; the next patch of this archive or the next run plays it back.
      }
    }
  }
  abiertos_.clear();
  if (primero) std::rethrow_exception(primero);
}

void ParchearArchivo(SesionDeParches& sesion, const std::filesystem::path& archivo, bool crearArchivo,
                     std::string_view numero, const std::function<std::vector<std::byte>()>& leerPaquete) {
  platform::FileAccess& fs = sesion.archivos();
  const SesionDeParches::Abierto* abierto = sesion.Buscar(archivo);
  const bool propio = abierto != nullptr;
  if (!propio) RecuperarArchivo(fs, archivo);
  auto file = fs.Open(archivo, crearArchivo ? platform::OpenMode::kReadWriteCreate
                                            : platform::OpenMode::kReadWrite);
  const ArchivoLeido leido = LeerArchivo(*file);
  if (const auto problemas = ProblemasDeEntradas(leido); !problemas.empty()) {
    std::string texto = "el índice del archivo de recursos " + platform::PathText(archivo) +
                        " es incoherente: " + problemas.front();
    if (problemas.size() > 1) texto += " (y " + std::to_string(problemas.size() - 1) + " más)";
    throw ErrorArchivo(texto);
  }

  const std::vector<std::byte> paquete = leerPaquete();
  const std::optional<int64_t> n = NumeroDeRecurso(numero);
  if (!n) throw ErrorPaquete(NoEsNumero(numero));
  if (paquete.empty()) {
    throw ErrorPaquete("el paquete del recurso " + std::string(numero) + " está vacío");
  }
  if (*n > kMaximoNumArchivos) {
    throw ErrorPaquete("el número de recurso " + std::string(numero) +
                       " no cabe en el índice (el máximo es " +
                       std::to_string(kMaximoNumArchivos) + ")");
  }
  // A retry, or a second run after a crash, would otherwise add the same bytes again each time.
  if (YaContiene(*file, leido, *n, paquete)) return;
  const Parche parche = PlanearParche(leido, *n, paquete.size());
  const std::vector<std::byte> indice = CodificarIndice(parche.indice);

  // Everything this patch and any later one of the session may overwrite: the header and every
  // old byte from the old index on. Later patches write only from their own old index on, which
  // lies past this one's.
  Journal deshacer;
  deshacer.cabecera = CodificarCabecera(leido.cabecera);
  deshacer.largo = leido.largo;
  deshacer.desde = parche.desde;
  deshacer.guardado.resize(leido.largo - parche.desde);
  platform::ReadExactlyAt(*file, deshacer.desde, deshacer.guardado);
  const std::filesystem::path ruta = propio ? abierto->ruta : RutaJournal(archivo);
  if (!propio) {
    EscribirJournal(fs, ruta, deshacer);
    sesion.abiertos_.push_back({archivo, ruta, deshacer});
  }

  try {
    if (parche.creceTabla) EscribirEntero<int16_t>(*file, 0, parche.NumArchivos);
    file->WriteAt(parche.desde, paquete);
    file->WriteAt(parche.desde + paquete.size(), indice);
    EscribirEntero<int32_t>(*file, 2, parche.PosIndice);
  } catch (...) {
    // Back to the state before this patch: the session's journal still undoes the earlier ones.
    try {
      DeshacerConJournal(*file, deshacer);
      if (!propio) {
        sesion.Olvidar(archivo);
        BorrarJournal(fs, ruta);
      }
    } catch (const platform::FileError&) {
      // The journal stays and the session lets it be: the next patch of this archive or the
      // next run plays it back.
      sesion.Olvidar(archivo);
    }
    throw;
  }
}

void ParchearArchivo(platform::FileAccess& fs, const std::filesystem::path& archivo,
                     bool crearArchivo, std::string_view numero,
                     const std::function<std::vector<std::byte>()>& leerPaquete) {
  SesionDeParches sesion(fs);
  ParchearArchivo(sesion, archivo, crearArchivo, numero, leerPaquete);
  sesion.Terminar();
}

namespace {

// One patch of `sesion`, the session terminated after it when `terminar`; a failure is reported.
// The package is read from `rutaPaquete`, or, when it is null, from TMP/<numero><extension>.
ResultadoParche ParchearEInformar(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
                                  platform::MsgBox& box, TipoRecurso tipo, std::string_view numero,
                                  bool terminar, const std::filesystem::path* rutaPaquete = nullptr) {
  platform::FileAccess& fs = sesion.archivos();
  ResultadoParche resultado = ResultadoParche::kFalloDeLaInstalacion;
  try {
    const auto archivo = platform::ResolveIgnoringCase(carpetaPrograma, RutaArchivo(tipo));
    ParchearArchivo(sesion, archivo, true, numero, [&] {
      if (!NombreSeguro(numero)) throw ErrorPaquete(NoEsNumero(numero));
      const std::filesystem::path relativa =
          std::filesystem::path("TMP") / (std::string(numero) + std::string(ExtensionPaquete(tipo)));
      auto paquete = fs.Open(rutaPaquete != nullptr ? *rutaPaquete : platform::ResolveIgnoringCase(carpetaPrograma, relativa),
                             platform::OpenMode::kReadWriteCreate);
      // Positions in an archive are 32-bit: a larger package can never go in, so it is not read.
      if (paquete->Size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw ErrorPaquete("el paquete del recurso " + std::string(numero) + " es demasiado grande (" +
                           std::to_string(paquete->Size()) + " bytes)");
      }
      return platform::ReadAll(*paquete);
    });
    if (terminar) sesion.Terminar();
    return ResultadoParche::kHecho;
  } catch (const std::exception& e) {
    if (dynamic_cast<const ErrorPaquete*>(&e) != nullptr) resultado = ResultadoParche::kFalloDelPaquete;
    // The description quotes the package's name, which comes from the list.
    box.Show(std::string(kTextoErrorParcheo) + platform::VisibleText(e.what()), kTituloAplicacion,
             platform::kMsgBoxOkOnly);
  } catch (...) {
    box.Show(std::string(kTextoErrorParcheo) + "error desconocido", kTituloAplicacion,
             platform::kMsgBoxOkOnly);
  }
  return resultado;
}

}  // namespace

ResultadoParche Parchear(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero) {
  SesionDeParches sesion(fs);
  return ParchearEInformar(sesion, carpetaPrograma, box, tipo, numero, true);
}

ResultadoParche Parchear(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero) {
  return ParchearEInformar(sesion, carpetaPrograma, box, tipo, numero, false);
}

ResultadoParche Parchear(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero,
                         const std::filesystem::path& paquete) {
  return ParchearEInformar(sesion, carpetaPrograma, box, tipo, numero, false, &paquete);
}

ResultadoParche Parchear(const std::filesystem::path& carpetaPrograma, platform::MsgBox& box,
                         TipoRecurso tipo, std::string_view numero) {
  return Parchear(platform::RealFileAccess(), carpetaPrograma, box, tipo, numero);
}

void RecuperarArchivos(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma) {
  // Every run asks, and a journal is rare: each folder is resolved once and the archive itself
  // only when a journal waits beside it (the journal is matched without regard to case either way).
  std::filesystem::path relativa, carpeta;
  for (TipoRecurso tipo : kTiposRecurso) {
    const std::filesystem::path ruta(RutaArchivo(tipo));
    if (ruta.parent_path() != relativa) {
      relativa = ruta.parent_path();
      carpeta = platform::ResolveIgnoringCase(carpetaPrograma, relativa);
    }
    if (!BuscarJournal(carpeta / ruta.filename())) continue;
    RecuperarArchivo(fs, platform::ResolveIgnoringCase(carpeta, ruta.filename()));
  }
}

void RecuperarArchivos(const std::filesystem::path& carpetaPrograma) {
  RecuperarArchivos(platform::RealFileAccess(), carpetaPrograma);
}

}  // namespace updater
