// The SSE2 form of the light painting: four tiles at a time, the same bytes as the scalar form.
#include "engine/lights/AreaLuz.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace orvane3::pintura {
namespace {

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

// Up to four consecutive tiles of a row as one vector. The last 1 ... 3 tiles of a row are moved
// with 64- and 32-bit loads and stores, so that nothing outside the area is read or written.
int32_t Leer32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Escribir32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

__m128i Cargar(const uint8_t* p, int32_t n) {
  switch (n) {
    case 4:
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    case 3:
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                _mm_cvtsi32_si128(Leer32(p + 8)));
    case 2:
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    default:
      return _mm_cvtsi32_si128(Leer32(p));
  }
}

void Guardar(uint8_t* p, int32_t n, __m128i v) {
  switch (n) {
    case 4:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      return;
    case 3:
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
      Escribir32(p + 8, _mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
      return;
    case 2:
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
      return;
    default:
      Escribir32(p, _mm_cvtsi128_si32(v));
  }
}

}  // namespace

void PintarAreaSse2(const Luz& luz, const Area& a) noexcept {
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

bool HaySse2() noexcept { return true; }

}  // namespace orvane3::pintura

#else

namespace orvane3::pintura {

bool HaySse2() noexcept { return false; }
void PintarAreaSse2(const Luz&, const Area&) noexcept {}

}  // namespace orvane3::pintura

#endif
