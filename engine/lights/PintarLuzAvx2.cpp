// The AVX2 form of the light painting: eight tiles at a time, the same bytes as the scalar form.
// Only these functions are compiled for AVX2 (a function attribute, not a flag for the file), so
// nothing shared with the other forms can pick up AVX2 instructions; PintarArea calls them only
// when the processor has AVX2.
#include "engine/lights/AreaLuz.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>


#define ORVANE3_AVX2 __attribute__((target("avx2")))

namespace orvane3::pintura {
namespace {

// Up to eight consecutive tiles of a row. The last 1 ... 7 of a row use masked loads and stores,
// which do not touch the lanes left out: nothing outside the area is read or written.
ORVANE3_AVX2 __m256i Primeros(int32_t n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

ORVANE3_AVX2 __m256i Cargar8(const uint8_t* p, int32_t n) {
  if (n == 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), Primeros(n));
}

ORVANE3_AVX2 void Guardar8(uint8_t* p, int32_t n, __m256i v) {
  if (n == 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    return;
  }
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), Primeros(n), v);
}

// As the SSE2 Mezclar4, per 128-bit half: the unpacking keeps pixels and their shares together
// because every step works within the halves.
ORVANE3_AVX2 __m256i Mezclar8(__m256i px, __m256i k, __m256i color16, __m256i sel) {
  const __m256i cero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_packs_epi32(k, k);
  const __m256i kk = _mm256_unpacklo_epi16(k16, k16);
  const __m256i klo = _mm256_unpacklo_epi32(kk, kk);
  const __m256i khi = _mm256_unpackhi_epi32(kk, kk);
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i lo = _mm256_unpacklo_epi8(px, cero);
  const __m256i hi = _mm256_unpackhi_epi8(px, cero);
  const __m256i rlo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(lo, klo), _mm256_mullo_epi16(color16, _mm256_sub_epi16(v255, klo))), 8);
  const __m256i rhi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(hi, khi), _mm256_mullo_epi16(color16, _mm256_sub_epi16(v255, khi))), 8);
  const __m256i res = _mm256_packus_epi16(rlo, rhi);
  const __m256i m = _mm256_and_si256(sel, _mm256_set1_epi32(0x00FFFFFF));
  return _mm256_or_si256(_mm256_and_si256(m, res), _mm256_andnot_si256(m, px));
}

ORVANE3_AVX2 int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

bool HayAvx2() noexcept {
  static const bool hay = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hay;
}

ORVANE3_AVX2 void PintarAreaAvx2(const Luz& luz, const Area& a) noexcept {
  const __m256i color16 = _mm256_setr_epi16(luz.B, luz.G, luz.R, 0, luz.B, luz.G, luz.R, 0, luz.B, luz.G,
                                            luz.R, 0, luz.B, luz.G, luz.R, 0);
  const bool brillo = ConBrillo(luz);
  if (!Radial(luz)) {
    const __m256i todos = _mm256_set1_epi32(-1);
    const __m256i k = _mm256_set1_epi32(luz.brillo);
    const __m256i color = _mm256_set1_epi32(luz.B | (luz.G << 8) | (luz.R << 16));
    const __m256i alfa = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int32_t fila = a.fila0; fila <= a.fila1; ++fila) {
      for (int32_t col = a.col0; col <= a.col1; col += 8) {
        const int32_t n = Min(8, a.col1 - col + 1);
        uint8_t* p = Tile(luz, col, fila);
        const __m256i px = Cargar8(p, n);
        Guardar8(p, n, brillo ? Mezclar8(px, k, color16, todos)
                              : _mm256_or_si256(_mm256_and_si256(px, alfa), color));
      }
    }
    return;
  }

  // The share estimate and its exact fallback are those of the SSE2 form (see there).
  const float radio = static_cast<float>(luz.RadioPixel);
  const __m256 radio8 = _mm256_set1_ps(radio);
  const __m256d radio4 = _mm256_set1_pd(static_cast<double>(luz.RadioPixel));
  const double escala = brillo ? static_cast<double>(255 - luz.brillo) : 255.0;
  const __m256d escala4 = _mm256_set1_pd(escala);
  const __m256d suma_b4 = _mm256_set1_pd(static_cast<double>(luz.brillo));
  const __m256 escala8 = _mm256_set1_ps(static_cast<float>(escala / static_cast<double>(luz.RadioPixel)));
  const __m256 suma_b8 = _mm256_set1_ps(brillo ? static_cast<float>(luz.brillo) : 0.0f);
  const __m256 margen = _mm256_set1_ps(1.0f / 1024.0f);
  const __m256 uno_menos_margen = _mm256_set1_ps(1.0f - 1.0f / 1024.0f);
  const __m256i paso = _mm256_setr_epi32(0, 32, 64, 96, 128, 160, 192, 224);
  for (int32_t fila = a.fila0; fila <= a.fila1; ++fila) {
    const float fy = static_cast<float>(luz.pixel_pos_y - fila * kPixelesPorTile);
    const float sy = fy * fy;
    if (_mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(sy))) > radio) continue;
    const __m256 sy8 = _mm256_set1_ps(sy);
    for (int32_t col = a.col0; col <= a.col1; col += 8) {
      const __m256i dx = _mm256_sub_epi32(_mm256_set1_epi32(luz.pixel_pos_x - col * kPixelesPorTile), paso);
      const __m256 fx = _mm256_cvtepi32_ps(dx);
      const __m256 dist = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(fx, fx), sy8));
      const __m256 dentro = _mm256_cmp_ps(dist, radio8, _CMP_LE_OQ);
      if (_mm256_movemask_ps(dentro) == 0) continue;
      const __m256 v = _mm256_add_ps(_mm256_mul_ps(dist, escala8), suma_b8);
      __m256i k = _mm256_cvttps_epi32(v);
      const __m256 frac = _mm256_sub_ps(v, _mm256_cvtepi32_ps(k));
      const __m256 cerca = _mm256_and_ps(dentro, _mm256_or_ps(_mm256_cmp_ps(frac, margen, _CMP_LT_OQ),
                                                              _mm256_cmp_ps(frac, uno_menos_margen, _CMP_GT_OQ)));
      if (_mm256_movemask_ps(cerca) != 0) {
        __m256d qlo = _mm256_mul_pd(_mm256_div_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(dist)), radio4), escala4);
        __m256d qhi = _mm256_mul_pd(_mm256_div_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(dist, 1)), radio4), escala4);
        if (brillo) {
          qlo = _mm256_add_pd(qlo, suma_b4);
          qhi = _mm256_add_pd(qhi, suma_b4);
        }
        k = _mm256_set_m128i(_mm256_cvttpd_epi32(qhi), _mm256_cvttpd_epi32(qlo));
      }
      const int32_t n = Min(8, a.col1 - col + 1);
      uint8_t* p = Tile(luz, col, fila);
      Guardar8(p, n, Mezclar8(Cargar8(p, n), k, color16, _mm256_castps_si256(dentro)));
    }
  }
}

}  // namespace orvane3::pintura

#else

namespace orvane3::pintura {

bool HayAvx2() noexcept { return false; }
void PintarAreaAvx2(const Luz&, const Area&) noexcept {}

}  // namespace orvane3::pintura

#endif
