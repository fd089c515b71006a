/*
 * Reads and checks resource archives and works out how to add a package to one, without writing to
 * the file itself. LeerArchivo proves that the header and index lie inside the file before it
 * loads them, and its result feeds ProblemasDeEntradas and PlanearParche. The plan puts the
 * package where the old index began and moves the index behind it, so existing resource data keeps
 * its place. The Codificar functions turn a header or an index into the bytes to store.
 */
#include "updater/archive/ArchivoRecursos.h"

#include <algorithm>
#include <limits>

#include "platform/os/PathText.h"
#include "updater/archive/LittleEndian.h"

namespace updater {
namespace {

std::string Nombre(const platform::File& archivo) { return platform::PathText(archivo.path()); }

bool EntradaCorrecta(const EntradaIndice& e, int64_t posIndice) noexcept {
  if (e.Posicion == 0 && e.Longitud == 0) return true;
  if (e.Longitud < 0 || e.Posicion < static_cast<int64_t>(kLargoCabecera) + 1) return false;
  // The sum is one past the entry's last byte, so it may equal the index position: position 7 with
  // length 4 fits an index at 11. Adding in 64 bits keeps two large values from overflowing.
  return int64_t{e.Posicion} + e.Longitud <= posIndice;
}

}  // namespace

std::optional<int64_t> NumeroDeRecurso(std::string_view texto) {
  if (texto.empty()) return std::nullopt;
  int64_t valor = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at each digit keeps the product small however long the text is, while later
    // characters are still checked: "40000" gives 32768, "99999a" gives nullopt. Leading zeros are
    // accepted, so "007" is 7.
    valor = std::min<int64_t>(valor * 10 + (c - '0'), kMaximoNumArchivos + 1);
  }
  return valor;
}

// The fields are placed one by one because the file has no padding between them, which the struct
// may have. A count of 7 and an index at 11 give 07 00 0B 00 00 00.
std::array<std::byte, kLargoCabecera> CodificarCabecera(Cabecera cabecera) noexcept {
  std::array<std::byte, kLargoCabecera> bytes{};
  PonerLE<int16_t>(bytes, cabecera.NumArchivos);
  PonerLE<int32_t>(std::span(bytes).subspan(2), cabecera.PosIndice);
  return bytes;
}

Cabecera DecodificarCabecera(std::span<const std::byte, kLargoCabecera> bytes) noexcept {
  return {LeerLE<int16_t>(bytes), LeerLE<int32_t>(bytes.subspan(2))};
}

std::vector<std::byte> CodificarIndice(std::span<const EntradaIndice> indice) {
  std::vector<std::byte> bytes(indice.size() * kLargoEntrada);
  for (size_t k = 0; k < indice.size(); ++k) {
    const auto entrada = std::span(bytes).subspan(k * kLargoEntrada);
    PonerLE<int32_t>(entrada, indice[k].Posicion);
    PonerLE<int32_t>(entrada.subspan(4), indice[k].Longitud);
  }
  return bytes;
}

ArchivoLeido LeerArchivo(platform::File& archivo) {
  ArchivoLeido leido;
  leido.largo = archivo.Size();
  if (leido.largo < kLargoCabecera) {
    throw ErrorArchivo("el archivo de recursos " + Nombre(archivo) +
                       " es demasiado corto para tener cabecera (" + std::to_string(leido.largo) +
                       " bytes)");
  }
  std::array<std::byte, kLargoCabecera> cabecera;
  platform::ReadExactlyAt(archivo, 0, cabecera);
  leido.cabecera = DecodificarCabecera(cabecera);
  const int64_t n = leido.cabecera.NumArchivos;
  const int64_t p = leido.cabecera.PosIndice;
  if (n < 0) {
    throw ErrorArchivo("el archivo de recursos " + Nombre(archivo) + " indica " +
                       std::to_string(n) + " como número de recursos");
  }
  // Position 7 is the lowest one accepted: the index then follows the header directly and there is
  // no data.
  if (p <= static_cast<int64_t>(kLargoCabecera)) {
    throw ErrorArchivo("el índice del archivo de recursos " + Nombre(archivo) +
                       " empezaría en la posición " + std::to_string(p) + ", dentro de la cabecera");
  }
  const uint64_t desde = static_cast<uint64_t>(p - 1);
  const uint64_t largoIndice = static_cast<uint64_t>(n + 1) * kLargoEntrada;
  // The first test must come before the subtraction, which would wrap around if desde were past
  // the end. Passing both also bounds the allocation below by the file's length. Bytes after the
  // index are tolerated.
  if (desde > leido.largo || largoIndice > leido.largo - desde) {
    throw ErrorArchivo("el índice del archivo de recursos " + Nombre(archivo) + " (" +
                       std::to_string(n + 1) + " entradas desde la posición " + std::to_string(p) +
                       ") sobrepasa el final del archivo (" + std::to_string(leido.largo) +
                       " bytes)");
  }
  std::vector<std::byte> bytes(largoIndice);
  platform::ReadExactlyAt(archivo, desde, bytes);
  leido.indice.resize(static_cast<size_t>(n + 1));
  for (size_t k = 0; k < leido.indice.size(); ++k) {
    const auto entrada = std::span<const std::byte>(bytes).subspan(k * kLargoEntrada);
    leido.indice[k] = {LeerLE<int32_t>(entrada), LeerLE<int32_t>(entrada.subspan(4))};
  }
  return leido;
}

// LeerArchivo does not judge single entries, so an archive can load without an error and still be
// reported here.
std::vector<std::string> ProblemasDeEntradas(const ArchivoLeido& leido) {
  std::vector<std::string> problemas;
  for (size_t k = 0; k < leido.indice.size(); ++k) {
    const EntradaIndice& e = leido.indice[k];
    if (EntradaCorrecta(e, leido.cabecera.PosIndice)) continue;
    problemas.push_back("la entrada " + std::to_string(k) + " del índice (posición " +
                        std::to_string(e.Posicion) + ", longitud " + std::to_string(e.Longitud) +
                        ") queda fuera de la zona de datos (posiciones 7 a " +
                        std::to_string(int64_t{leido.cabecera.PosIndice} - 1) + ")");
  }
  return problemas;
}

Parche PlanearParche(const ArchivoLeido& leido, int64_t numero, uint64_t largoPaquete) {
  if (const auto problemas = ProblemasDeEntradas(leido); !problemas.empty()) {
    throw ErrorArchivo("el archivo de recursos es incoherente: " + problemas.front());
  }
  const int64_t n = leido.cabecera.NumArchivos;
  const int64_t p = leido.cabecera.PosIndice;
  if (numero > kMaximoNumArchivos) {
    throw ErrorPaquete("el número de recurso " + std::to_string(numero) +
                       " no cabe en el índice (el máximo es " +
                       std::to_string(kMaximoNumArchivos) + ")");
  }
  if (largoPaquete == 0) throw ErrorPaquete("el paquete está vacío");
  constexpr int64_t kMaximaPosicion = std::numeric_limits<int32_t>::max();
  // This bounds the new index position to 32 bits, and so makes the narrowing casts of the length
  // and position below lossless.
  if (largoPaquete > static_cast<uint64_t>(kMaximaPosicion - p)) {
    throw ErrorPaquete("con el paquete de " + std::to_string(largoPaquete) +
                       " bytes el archivo de recursos superaría el tamaño máximo de " +
                       std::to_string(kMaximaPosicion) + " bytes");
  }
  Parche parche;
  parche.indice = leido.indice;
  parche.creceTabla = numero > n;
  parche.NumArchivos = static_cast<int16_t>(std::max(n, numero));
  // New slots start as (0, 0), meaning empty: going from 3 to 7 adds slots 4 to 7, and only 7 is
  // then filled. Without the condition, a low number would cut off the entries above it.
  if (parche.creceTabla) parche.indice.resize(static_cast<size_t>(numero + 1));
  const int32_t longitud = static_cast<int32_t>(largoPaquete);
  // A resource that already existed is merely pointed at the new data; its old bytes stay in the
  // file, unused by this slot.
  parche.indice[static_cast<size_t>(numero)] = {static_cast<int32_t>(p), longitud};
  // The package overwrites the old index, so the table must be written again in full even when it
  // does not grow. Adding 4 bytes as resource 7 to an archive with count 0 and index at 7 gives
  // desde 6, PosIndice 11 and fin 6 + 4 + 64 = 74.
  parche.desde = static_cast<uint64_t>(p - 1);
  parche.PosIndice = static_cast<int32_t>(p + longitud);
  parche.fin = parche.desde + largoPaquete + parche.indice.size() * kLargoEntrada;
  return parche;
}

}  // namespace updater
