// The per-element passes of the terrain object, as plain loops over raw arrays. There is one
// straightforward scalar form (the reference, and the portable path) and SIMD forms that must give
// the same bits; CTerreno calls whichever the processor supports, chosen once.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/helpers/FirstNaN.h"
#include "engine/helpers/Records.h"

namespace orvane3::terreno {

// Single-precision steps below are written as float operations: a sum, difference, quotient or
// root of floats computed exactly (or in double) and then rounded to single gives the same bits
// as the single operation itself, so only the sum of squares needs double precision. Where two
// NaNs can meet in a sum, the first operand's as written comes out in every form (FirstNaN.h).
inline qvVECTOR Normalizar(const qvVECTOR& v) {
  // Squares of floats are exact in double; their sum is rounded in double, then to single.
  const double cuadrados =
      FirstNaNPlus(FirstNaNPlus(double(v.x) * v.x, double(v.y) * v.y), double(v.z) * v.z);
  const float suma = static_cast<float>(cuadrados);
  float largo = std::sqrt(suma);
  if (largo == 0.0f) largo = 1.0f;
  return {v.x / largo, v.y / largo, v.z / largo};
}

struct Kernels {
  const char* nombre;

  // For k < n: bytes 0..2 of dst[k] = (src byte x I + tint x (255 - I)) >> 8 with I =
  // intensidad[k] and tint (b, g, r); byte 3 = 255 when opaco, else untouched.
  // REQUIRES: dst and src hold 4n bytes and are identical or disjoint; intensidad n bytes.
  void (*Mezclar)(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n,
                  uint8_t r, uint8_t g, uint8_t b, bool opaco);

  // For k < n with alturas == nullptr or alturas[k] > 0: bytes 0..2 of colores[k] =
  // (byte x (255 - sombra[k])) >> 8. Alpha is never written.
  void (*Oscurecer)(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n);

  // For k < n: sombra[k] = trunc(127 x float(clamp(dot(normales[k], sol), 0, 2))), with the dot
  // formed in double; NaN counts as 0.
  void (*Sombras)(uint8_t* sombra, const qvVECTOR* normales, size_t n, qvVECTOR sol);

  // For k < n: normales[k] = the mean of the unit normals of the element's two triangles.
  // REQUIRES: the arrays do not overlap.
  void (*Normales)(qvVECTOR* normales, const AUDT* alturas, size_t n);
};

// The straightforward scalar form.
const Kernels& Escalar();

// The SIMD forms this build and this processor can run, best last (may be empty).
std::span<const Kernels* const> Acelerados();

// The form CTerreno uses: the best accelerated one, or the scalar form.
const Kernels& Elegidos();

}  // namespace orvane3::terreno
