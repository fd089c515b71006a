// Internal to the light painting: the area of tiles a light may touch and the tile addressing,
// shared by the scalar form and the vector forms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/lights/Luz.h"

namespace orvane3::pintura {

constexpr int32_t kPixelesPorTile = 32;

// Columns and rows (1-based, inclusive) that a light may touch: its bounding square of range + 1
// tiles around its tile, clipped to the inner tiles so the outer ring is never painted.
struct Area {
  int32_t col0, col1, fila0, fila1;
  bool Vacia() const { return col0 > col1 || fila0 > fila1; }
};

// A manager started without an array (null) has nothing to paint into.
constexpr Area kNada = {1, 0, 1, 0};

inline Area AreaDe(const Luz& luz) {
  if (luz.Puntero == nullptr) return kNada;
  // 64-bit so that no map side given to the manager can overflow the bounds.
  const int64_t r = luz.rango;
  const int64_t ultima = static_cast<int64_t>(luz.Tamanio) - 1;
  const int64_t c0 = std::max<int64_t>(luz.map_x - r - 1, 2);
  const int64_t c1 = std::min<int64_t>(luz.map_x + r + 1, ultima);
  const int64_t f0 = std::max<int64_t>(luz.map_y - r - 1, 2);
  const int64_t f1 = std::min<int64_t>(luz.map_y + r + 1, ultima);
  // c1 and f1 are at most 255 + 255 + 1 and the starts at least 2, so they fit in 32 bits.
  return {static_cast<int32_t>(c0), static_cast<int32_t>(c1), static_cast<int32_t>(f0),
          static_cast<int32_t>(f1)};
}

// First byte of tile (col, fila) of the light's array.
inline uint8_t* Tile(const Luz& luz, int32_t col, int32_t fila) {
  const std::ptrdiff_t indice = static_cast<std::ptrdiff_t>(fila - 1) * luz.Tamanio + (col - 1);
  return reinterpret_cast<uint8_t*>(luz.Puntero) + indice * 4;
}

inline bool Radial(const Luz& luz) { return (luz.tipo & TIPO_CUADRADA) == 0; }
inline bool ConBrillo(const Luz& luz) { return (luz.tipo & TIPO_BRILLO) != 0; }

// True when the mode paints nothing at all: a radial light of radius 0 would divide by zero.
inline bool NoPinta(const Luz& luz) { return Radial(luz) && luz.RadioPixel <= 0; }

// The vector forms, each giving the bytes of the scalar form. Hay* tells whether the build and the
// processor have the form; PintarArea* paints a non-empty area and must only be called then.
bool HaySse2() noexcept;
bool HayAvx2() noexcept;
void PintarAreaSse2(const Luz& luz, const Area& a) noexcept;
void PintarAreaAvx2(const Luz& luz, const Area& a) noexcept;

}  // namespace orvane3::pintura
