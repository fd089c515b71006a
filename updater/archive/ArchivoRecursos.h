// The resource archive format: a 6-byte header (`NumArchivos`, `PosIndice`), resource data, and
// an index of `NumArchivos` + 1 `EntradaIndice` entries of 8 bytes at `PosIndice`. Integers are
// little-endian; positions are 1-based (position p is the byte at offset p - 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/FileAccess.h"

namespace updater {

inline constexpr uint64_t kLargoCabecera = 6;
inline constexpr uint64_t kLargoEntrada = 8;
// The highest resource number that the 16-bit count can hold.
inline constexpr int64_t kMaximoNumArchivos = 32767;

struct Cabecera {
  int16_t NumArchivos = 0;
  int32_t PosIndice = 0;
};

struct EntradaIndice {
  int32_t Posicion = 0;
  int32_t Longitud = 0;
  bool operator==(const EntradaIndice&) const = default;
};

// An archive that cannot be right, or a patch that cannot be made; what() describes it in Spanish.
class ErrorArchivo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A patch that cannot be made because of the package itself (a name that is no resource number,
// an empty package, one too large for an archive): trying again cannot help.
class ErrorPaquete : public ErrorArchivo {
 public:
  using ErrorArchivo::ErrorArchivo;
};

// `texto` as a resource number: a whole decimal number, digits only. Values past
// kMaximoNumArchivos come back as kMaximoNumArchivos + 1, as they all fail alike. Returns nullopt
// for anything else ("12a", "-1", "1.5", "").
std::optional<int64_t> NumeroDeRecurso(std::string_view texto);

std::array<std::byte, kLargoCabecera> CodificarCabecera(Cabecera cabecera) noexcept;
Cabecera DecodificarCabecera(std::span<const std::byte, kLargoCabecera> bytes) noexcept;
std::vector<std::byte> CodificarIndice(std::span<const EntradaIndice> indice);

// The header and index of an archive, as read from it.
struct ArchivoLeido {
  Cabecera cabecera;
  std::vector<EntradaIndice> indice;  // slots 0 ... NumArchivos
  uint64_t largo = 0;                 // the file's length
};

// Reads the header and the index of `archivo`. Throws ErrorArchivo when they cannot be right: a
// file shorter than the header, a negative `NumArchivos`, a `PosIndice` inside the header or past
// the end of the file, an index running past the end. Throws platform::FileError when reading
// fails. Never reads outside the file.
ArchivoLeido LeerArchivo(platform::File& archivo);

// Describes every entry that is neither empty (0, 0) nor inside the data area between the header
// and the index. Empty when all are consistent.
std::vector<std::string> ProblemasDeEntradas(const ArchivoLeido& leido);

// The writes that put a package of `largoPaquete` bytes in as resource `numero`.
struct Parche {
  bool creceTabla = false;        // NumArchivos is rewritten only then
  int16_t NumArchivos = 0;        // the new count
  std::vector<EntradaIndice> indice;  // the whole new table
  uint64_t desde = 0;             // where the package goes: the old index's offset
  int32_t PosIndice = 0;          // the new index's position
  uint64_t fin = 0;               // the offset just past the new index
};

// Plans the patch. Throws ErrorArchivo when `leido` has an inconsistent entry, ErrorPaquete when
// the package is empty, the number does not fit the 16-bit count, or a position would not fit 32
// bits.
// REQUIRES: `leido` came from LeerArchivo; numero >= 0.
Parche PlanearParche(const ArchivoLeido& leido, int64_t numero, uint64_t largoPaquete);

}  // namespace updater
