#include "engine/lights/PintarLuz.h"

#include <cmath>

#include "engine/lights/AreaLuz.h"

namespace orvane3 {

using pintura::Area;
using pintura::AreaDe;
using pintura::ConBrillo;
using pintura::kPixelesPorTile;
using pintura::NoPinta;
using pintura::Radial;
using pintura::Tile;

namespace {

// Distance from the light's centre to a tile's reference point, each square, the sum and the root
// rounded to single precision.
float Distancia(int32_t dx, int32_t dy) {
  const float fx = static_cast<float>(dx);
  const float fy = static_cast<float>(dy);
  const float sx = fx * fx;
  const float sy = fy * fy;
  const float suma = sx + sy;
  return std::sqrt(suma);
}

// Share of the underlying colour that a radial light leaves at distance `dist` (0 ... 255).
// REQUIRES: 0 <= dist <= RadioPixel, RadioPixel > 0.
int32_t ParteRadial(const Luz& luz, float dist) {
  const double q = static_cast<double>(dist) / static_cast<double>(luz.RadioPixel);
  if (!ConBrillo(luz)) return static_cast<int32_t>(q * 255.0);
  return static_cast<int32_t>(q * static_cast<double>(255 - luz.brillo) + static_cast<double>(luz.brillo));
}

void Mezclar(uint8_t* p, const Luz& luz, int32_t k) {
  p[0] = static_cast<uint8_t>((p[0] * k + luz.B * (255 - k)) >> 8);
  p[1] = static_cast<uint8_t>((p[1] * k + luz.G * (255 - k)) >> 8);
  p[2] = static_cast<uint8_t>((p[2] * k + luz.R * (255 - k)) >> 8);
}

// One tile in any mode, as the scalar form paints it.
void PintarTile(const Luz& luz, int32_t col, int32_t fila) {
  uint8_t* p = Tile(luz, col, fila);
  if (Radial(luz)) {
    const float dist = Distancia(luz.pixel_pos_x - col * kPixelesPorTile, luz.pixel_pos_y - fila * kPixelesPorTile);
    if (dist > static_cast<float>(luz.RadioPixel)) return;
    Mezclar(p, luz, ParteRadial(luz, dist));
  } else if (ConBrillo(luz)) {
    Mezclar(p, luz, luz.brillo);
  } else {
    p[0] = luz.B;
    p[1] = luz.G;
    p[2] = luz.R;
  }
}

}  // namespace

bool LuzEncendida(const Luz& luz, uint8_t f) noexcept {
  if (luz.bInicio == 0 || luz.bFin == 0) return true;
  if (luz.bInicio < luz.bFin) return luz.bInicio <= f && f < luz.bFin;
  return f < luz.bFin || f >= luz.bInicio;
}

void PintarLuz(Luz& luz, uint8_t f) noexcept {
  if (!LuzEncendida(luz, f)) {
    luz.Progreso = 0.0f;
    return;
  }
  PintarArea(luz);
}

void PintarAreaEscalar(const Luz& luz) noexcept {
  const Area a = AreaDe(luz);
  if (a.Vacia() || NoPinta(luz)) return;
  for (int32_t fila = a.fila0; fila <= a.fila1; ++fila) {
    for (int32_t col = a.col0; col <= a.col1; ++col) PintarTile(luz, col, fila);
  }
}

namespace {

FormaPintura MejorForma() {
  if (FormaDisponible(FormaPintura::kAvx2)) return FormaPintura::kAvx2;
  if (FormaDisponible(FormaPintura::kSse2)) return FormaPintura::kSse2;
  return FormaPintura::kEscalar;
}

}  // namespace

bool FormaDisponible(FormaPintura forma) noexcept {
  switch (forma) {
    case FormaPintura::kEscalar:
      return true;
    case FormaPintura::kSse2:
      return pintura::HaySse2();
    case FormaPintura::kAvx2:
      return pintura::HayAvx2();
  }
  return false;
}

void PintarAreaCon(FormaPintura forma, const Luz& luz) noexcept {
  const Area a = AreaDe(luz);
  if (a.Vacia() || NoPinta(luz)) return;
  if (forma == FormaPintura::kAvx2 && pintura::HayAvx2()) {
    pintura::PintarAreaAvx2(luz, a);
  } else if (forma != FormaPintura::kEscalar && pintura::HaySse2()) {
    pintura::PintarAreaSse2(luz, a);
  } else {
    PintarAreaEscalar(luz);
  }
}

void PintarArea(const Luz& luz) noexcept {
  // Chosen once: the processor does not change while the library is loaded.
  static const FormaPintura forma = MejorForma();
  PintarAreaCon(forma, luz);
}

}  // namespace orvane3
