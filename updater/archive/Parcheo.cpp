#include "updater/archive/Parcheo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/CaseInsensitivePath.h"
#include "platform/PathText.h"
#include "platform/VisibleText.h"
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

void ParchearArchivo(platform::FileAccess& fs, const std::filesystem::path& archivo,
                     bool crearArchivo, std::string_view numero,
                     const std::function<std::vector<std::byte>()>& leerPaquete) {
  RecuperarArchivo(fs, archivo);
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

  // Everything the writes below overwrite: the header and the old bytes from the old index on.
  Journal journal;
  journal.cabecera = CodificarCabecera(leido.cabecera);
  journal.largo = leido.largo;
  journal.desde = parche.desde;
  journal.guardado.resize(std::min(leido.largo, parche.fin) - parche.desde);
  platform::ReadExactlyAt(*file, journal.desde, journal.guardado);
  const std::filesystem::path ruta = RutaJournal(archivo);
  EscribirJournal(fs, ruta, journal);

  try {
    if (parche.creceTabla) EscribirEntero<int16_t>(*file, 0, parche.NumArchivos);
    file->WriteAt(parche.desde, paquete);
    file->WriteAt(parche.desde + paquete.size(), indice);
    EscribirEntero<int32_t>(*file, 2, parche.PosIndice);
    file->Sync();
    // The patch counts as made once its journal is gone.
    fs.Remove(ruta);
  } catch (...) {
    try {
      DeshacerConJournal(*file, journal);
      BorrarJournal(fs, ruta);
    } catch (const platform::FileError&) {
      // The journal stays; the next patch of this archive or the next run plays it back.
    }
    throw;
  }
  try {
    fs.SyncFolder(ruta.parent_path());
  } catch (const platform::FileError&) {
    // The patch is complete. Should the deletion not survive a crash, the journal comes back and
    // is played back, which leaves the archive consistent as before the patch.
  }
}

ResultadoParche Parchear(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero) {
  ResultadoParche resultado = ResultadoParche::kFalloDeLaInstalacion;
  try {
    const auto archivo = platform::ResolveIgnoringCase(carpetaPrograma, RutaArchivo(tipo));
    ParchearArchivo(fs, archivo, true, numero, [&] {
      if (!NombreSeguro(numero)) throw ErrorPaquete(NoEsNumero(numero));
      const std::filesystem::path relativa =
          std::filesystem::path("TMP") / (std::string(numero) + std::string(ExtensionPaquete(tipo)));
      auto paquete = fs.Open(platform::ResolveIgnoringCase(carpetaPrograma, relativa),
                             platform::OpenMode::kReadWriteCreate);
      // Positions in an archive are 32-bit: a larger package can never go in, so it is not read.
      if (paquete->Size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw ErrorPaquete("el paquete del recurso " + std::string(numero) + " es demasiado grande (" +
                           std::to_string(paquete->Size()) + " bytes)");
      }
      return platform::ReadAll(*paquete);
    });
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

ResultadoParche Parchear(const std::filesystem::path& carpetaPrograma, platform::MsgBox& box,
                         TipoRecurso tipo, std::string_view numero) {
  return Parchear(platform::RealFileAccess(), carpetaPrograma, box, tipo, numero);
}

void RecuperarArchivos(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma) {
  for (TipoRecurso tipo : kTiposRecurso) {
    RecuperarArchivo(fs, platform::ResolveIgnoringCase(carpetaPrograma, RutaArchivo(tipo)));
  }
}

void RecuperarArchivos(const std::filesystem::path& carpetaPrograma) {
  RecuperarArchivos(platform::RealFileAccess(), carpetaPrograma);
}

}  // namespace updater
