/*
 * Merges the mirror order kept on disk with the mirrors now set. Leer gives the kept lines,
 * OrdenDeEspejos filters them and inserts the new mirrors at drawn places, and the file is
 * replaced only if the result differs from what was read.
 */
#include "updater/OrdenEspejos.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "platform/os/AtomicFile.h"
#include "platform/os/RegularFile.h"
#include "updater/Packages.h"

namespace updater {
namespace {

constexpr std::string_view kCabecera = "valdoria-espejos 1\n";

// n must be at least 1: with 0, n - 1 would wrap to the largest size_t.
size_t AzarReal(size_t n) {
  static std::mt19937_64 generador{std::random_device{}()};
  return std::uniform_int_distribution<size_t>(0, n - 1)(generador);
}

std::vector<std::string> Leer(const std::filesystem::path& archivo) {
  std::string texto;
  std::vector<std::string> orden;
  if (platform::ReadRegularFile(archivo, texto) != platform::ReadResult::kRead || !texto.starts_with(kCabecera)) {
    return orden;
  }
  for (size_t at = kCabecera.size(); at < texto.size();) {
    size_t end = texto.find('\n', at);
    if (end == std::string::npos) break;  // a last line cut short is not kept
    orden.push_back(texto.substr(at, end - at));
    at = end + 1;
  }
  return orden;
}

}  // namespace

std::vector<std::string> OrdenDeEspejos(const std::filesystem::path& carpetaPrograma,
                                        const std::vector<std::string>& espejos,
                                        const std::function<size_t(size_t)>& azar) {
  // Returns before the file is touched, so a run without mirrors does not erase the kept order.
  if (espejos.empty()) return {};
  const std::function<size_t(size_t)> sortear = azar ? azar : AzarReal;
  std::error_code ec;
  const std::filesystem::path tmp = CarpetaDescargas(carpetaPrograma);
  const std::filesystem::path archivo = tmp / kArchivoEspejos;
  const std::vector<std::string> guardado = Leer(archivo);
  std::vector<std::string> orden;
  for (const std::string& e : guardado) {
    if (std::find(espejos.begin(), espejos.end(), e) != espejos.end() &&
        std::find(orden.begin(), orden.end(), e) == orden.end()) {
      orden.push_back(e);
    }
  }
  for (const std::string& e : espejos) {
    if (std::find(orden.begin(), orden.end(), e) == orden.end()) {
      // There is one more place than there are entries: with {c, b} kept, a draw of 0, 1 or 2 puts
      // the new mirror first, between them or last.
      orden.insert(orden.begin() + static_cast<std::ptrdiff_t>(sortear(orden.size() + 1)), e);
    }
  }
  // A missing folder is not created, and a failed replacement does not change the order returned.
  if (orden != guardado && std::filesystem::is_directory(tmp, ec)) {
    std::string texto(kCabecera);
    for (const std::string& e : orden) texto += e + "\n";
    platform::ReplaceFileAtomically(archivo, texto);
  }
  return orden;
}

}  // namespace updater
