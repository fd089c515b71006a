#include "engine/lights/PintarLuz.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane3 {
namespace {

constexpr int32_t kPixelesPorTile = 32;

// Columns and rows (1-based, inclusive) that a light may touch: its bounding square of range + 1
// tiles around its tile, clipped to the inner tiles so the outer ring is never painted.
struct Area {
  int32_t col0, col1, fila0, fila1;
  bool Vacia() const { return col0 > col1 || fila0 > fila1; }
};

// A manager started without an array (null) has nothing to paint into.
constexpr Area kNada = {1, 0, 1, 0};

Area AreaDe(const Luz& luz) {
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
uint8_t* Tile(const Luz& luz, int32_t col, int32_t fila) {
  const std::ptrdiff_t indice = static_cast<std::ptrdiff_t>(fila - 1) * luz.Tamanio + (col - 1);
  return reinterpret_cast<uint8_t*>(luz.Puntero) + indice * 4;
}

bool Radial(const Luz& luz) { return (luz.tipo & TIPO_CUADRADA) == 0; }
bool ConBrillo(const Luz& luz) { return (luz.tipo & TIPO_BRILLO) != 0; }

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
int32_t ShareRadial(const Luz& luz, float dist) {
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
    Mezclar(p, luz, ShareRadial(luz, dist));
  } else if (ConBrillo(luz)) {
    Mezclar(p, luz, luz.brillo);
  } else {
    p[0] = luz.B;
    p[1] = luz.G;
    p[2] = luz.R;
  }
}

// True when the mode paints nothing at all: a radial light of radius 0 would divide by zero.
bool NoPinta(const Luz& luz) { return Radial(luz) && luz.RadioPixel <= 0; }

#if defined(__SSE2__)

// Blends four tiles `px` towards the light's colour with the shares `k` (one 32-bit lane per tile,
// each 0 ... 255), keeping the tiles whose lane of `sel` is 0 and every alpha byte.
__m128i Mezclar4(__m128i px, __m128i k, __m128i color16, __m128i sel) {
  const __m128i cero = _mm_setzero_si128();
  const __m128i k16 = _mm_packs_epi32(k, k);              // k0 k1 k2 k3 k0 k1 k2 k3
  const __m128i kk = _mm_unpacklo_epi16(k16, k16);        // k0 k0 k1 k1 k2 k2 k3 k3
  const __m128i k01 = _mm_unpacklo_epi32(kk, kk);         // k0 x4, k1 x4
  const __m128i k23 = _mm_unpackhi_epi32(kk, kk);         // k2 x4, k3 x4
  const __m128i v255 = _mm_set1_epi16(255);
  const __m128i lo = _mm_unpacklo_epi8(px, cero);
  const __m128i hi = _mm_unpackhi_epi8(px, cero);
  // byte * k + C * (255 - k) is at most 255 * 255: it fits an unsigned 16-bit lane.
  const __m128i rlo = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(lo, k01), _mm_mullo_epi16(color16, _mm_sub_epi16(v255, k01))), 8);
  const __m128i rhi = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(hi, k23), _mm_mullo_epi16(color16, _mm_sub_epi16(v255, k23))), 8);
  const __m128i res = _mm_packus_epi16(rlo, rhi);
  const __m128i m = _mm_and_si128(sel, _mm_set1_epi32(0x00FFFFFF));
  return _mm_or_si128(_mm_and_si128(m, res), _mm_andnot_si128(m, px));
}

// Up to four consecutive tiles of a row as one vector. Whole groups are loaded and stored
// directly; the last 1 ... 3 tiles of a row go through a copy, so that nothing outside the area
// is read or written.
__m128i Cargar(const uint8_t* p, int32_t n) {
  if (n == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  uint32_t t[4] = {};
  std::memcpy(t, p, static_cast<std::size_t>(n) * 4);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}

void Guardar(uint8_t* p, int32_t n, __m128i v) {
  if (n == 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    return;
  }
  uint32_t t[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t), v);
  std::memcpy(p, t, static_cast<std::size_t>(n) * 4);
}

void PintarAreaSse2(const Luz& luz, const Area& a) {
  const __m128i color16 = _mm_setr_epi16(luz.B, luz.G, luz.R, 0, luz.B, luz.G, luz.R, 0);
  const __m128i todos = _mm_set1_epi32(-1);
  if (!Radial(luz)) {
    const bool brillo = ConBrillo(luz);
    const __m128i k = _mm_set1_epi32(luz.brillo);
    const __m128i color = _mm_set1_epi32(luz.B | (luz.G << 8) | (luz.R << 16));
    const __m128i alfa = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int32_t fila = a.fila0; fila <= a.fila1; ++fila) {
      for (int32_t col = a.col0; col <= a.col1; col += 4) {
        const int32_t n = std::min(4, a.col1 - col + 1);
        uint8_t* p = Tile(luz, col, fila);
        const __m128i px = Cargar(p, n);
        Guardar(p, n, brillo ? Mezclar4(px, k, color16, todos) : _mm_or_si128(_mm_and_si128(px, alfa), color));
      }
    }
    return;
  }

  // The share k of each tile is first estimated in single precision with a multiplication in
  // place of the division. The estimate is within 1e-4 of the exact double-precision value
  // (relative error below 2^-22 on values up to 255, plus the rounding of adding brillo), so where
  // it lies at least 1/1024 away from an integer its truncation is the exact one; the few groups
  // with a share that close to an integer are computed exactly, as the scalar form does.
  const float radio = static_cast<float>(luz.RadioPixel);
  const __m128 radio4 = _mm_set1_ps(radio);
  const __m128d radio2 = _mm_set1_pd(static_cast<double>(luz.RadioPixel));
  const bool brillo = ConBrillo(luz);
  const double escala = brillo ? static_cast<double>(255 - luz.brillo) : 255.0;
  const __m128d escala2 = _mm_set1_pd(escala);
  const __m128d suma_b2 = _mm_set1_pd(static_cast<double>(luz.brillo));
  const __m128 escala4 = _mm_set1_ps(static_cast<float>(escala / static_cast<double>(luz.RadioPixel)));
  const __m128 suma_b4 = _mm_set1_ps(brillo ? static_cast<float>(luz.brillo) : 0.0f);
  const __m128 margen = _mm_set1_ps(1.0f / 1024.0f);
  const __m128 uno_menos_margen = _mm_set1_ps(1.0f - 1.0f / 1024.0f);
  const __m128i paso = _mm_setr_epi32(0, kPixelesPorTile, 2 * kPixelesPorTile, 3 * kPixelesPorTile);
  for (int32_t fila = a.fila0; fila <= a.fila1; ++fila) {
    const float fy = static_cast<float>(luz.pixel_pos_y - fila * kPixelesPorTile);
    const float sy = fy * fy;
    // The row's distances are at least sqrt(sy): a row wholly outside the radius is skipped.
    if (std::sqrt(sy) > radio) continue;
    const __m128 sy4 = _mm_set1_ps(sy);
    for (int32_t col = a.col0; col <= a.col1; col += 4) {
      const __m128i dx = _mm_sub_epi32(_mm_set1_epi32(luz.pixel_pos_x - col * kPixelesPorTile), paso);
      const __m128 fx = _mm_cvtepi32_ps(dx);
      const __m128 dist = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(fx, fx), sy4));
      const __m128 dentro = _mm_cmple_ps(dist, radio4);
      if (_mm_movemask_ps(dentro) == 0) continue;
      const __m128 v = _mm_add_ps(_mm_mul_ps(dist, escala4), suma_b4);
      __m128i k = _mm_cvttps_epi32(v);
      const __m128 frac = _mm_sub_ps(v, _mm_cvtepi32_ps(k));
      const __m128 cerca = _mm_and_ps(
          dentro, _mm_or_ps(_mm_cmplt_ps(frac, margen), _mm_cmpgt_ps(frac, uno_menos_margen)));
      if (_mm_movemask_ps(cerca) != 0) {
        __m128d qlo = _mm_mul_pd(_mm_div_pd(_mm_cvtps_pd(dist), radio2), escala2);
        __m128d qhi = _mm_mul_pd(_mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(dist, dist)), radio2), escala2);
        if (brillo) {
          qlo = _mm_add_pd(qlo, suma_b2);
          qhi = _mm_add_pd(qhi, suma_b2);
        }
        k = _mm_unpacklo_epi64(_mm_cvttpd_epi32(qlo), _mm_cvttpd_epi32(qhi));
      }
      // Lanes outside the radius (or past the area) may hold any share; they are not written.
      const int32_t n = std::min(4, a.col1 - col + 1);
      uint8_t* p = Tile(luz, col, fila);
      Guardar(p, n, Mezclar4(Cargar(p, n), k, color16, _mm_castps_si128(dentro)));
    }
  }
}

#endif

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

void PintarArea(const Luz& luz) noexcept {
#if defined(__SSE2__)
  const Area a = AreaDe(luz);
  if (a.Vacia() || NoPinta(luz)) return;
  PintarAreaSse2(luz, a);
#else
  PintarAreaEscalar(luz);
#endif
}

}  // namespace orvane3
