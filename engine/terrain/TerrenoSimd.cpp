// SIMD forms of the terrain passes for x86 (64- and 32-bit): SSE2 (always there), AVX2, AVX-512BW
// and AVX-512 VBMI (chosen at run time).
// Each gives the same bits as the scalar form; the tails that do not fill a vector run the scalar
// form itself. No -march flag is needed: wider code is confined to functions marked for it.
//
// The normals of elements whose heights hold a NaN come from the scalar form, which says whose NaN
// comes out where two meet (the compiler may swap the operands of the add intrinsics). Without one,
// every NaN the arithmetic makes is the default NaN, so the operand order cannot show.
#include <array>
#include <cstring>
#include <span>

#include "engine/terrain/TerrenoKernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <immintrin.h>
#define ORVANE3_TERRENO_X86 1
#endif

namespace orvane3::terreno {

#ifdef ORVANE3_TERRENO_X86
namespace {

#define AVX2 __attribute__((target("avx2")))

// Colour arithmetic works on 16-bit lanes: a colour's even bytes (blue, red) masked in place, its
// odd bytes (green, alpha) shifted down. c*I + t*(255-I) equals t*255 + (c-t)*I, and since the
// true value is below 65536 the wrapping 16-bit form gives it exactly.

inline void Guardar32(void* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// How many leading colours to leave to the scalar form so that the vector stores start on a
// `alineacion`-byte boundary: a store that straddles two cache lines costs twice, a masked one far
// more. Colours are 4-byte aligned, so the head is shorter than one vector.
inline size_t Cabeza(const uint8_t* colores, size_t alineacion, size_t n) {
  const size_t cabeza = ((alineacion - reinterpret_cast<uintptr_t>(colores) % alineacion) % alineacion) / 4;
  return cabeza < n ? cabeza : n;
}

// The entries of forms written as one template per alpha rule or per height test.
using MezclaCon = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, uint8_t, uint8_t, uint8_t);
using OscureceCon = void (*)(uint8_t*, const uint8_t*, const int16_t*, size_t);

template <MezclaCon kOpaco, MezclaCon kConAlfa>
void MezclarSegunAlfa(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n, uint8_t r,
                      uint8_t g, uint8_t b, bool opaco) {
  (opaco ? kOpaco : kConAlfa)(dst, src, intensidad, n, r, g, b);
}

template <OscureceCon kConAlturas, OscureceCon kSinAlturas>
void OscurecerSegunAlturas(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n) {
  (alturas != nullptr ? kConAlturas : kSinAlturas)(colores, sombra, alturas, n);
}

// ---- SSE2 ----

struct TintaSse2 {
  __m128i par, impar, par255, impar255;
  TintaSse2(uint8_t r, uint8_t g, uint8_t b) {
    par = _mm_set1_epi32(static_cast<int32_t>(b | (uint32_t{r} << 16)));
    impar = _mm_set1_epi32(g);
    par255 = _mm_mullo_epi16(par, _mm_set1_epi16(255));
    impar255 = _mm_mullo_epi16(impar, _mm_set1_epi16(255));
  }
};

// Four colours; i32 holds each colour's intensity in both of its 16-bit halves.
inline __m128i MezclaSse2(__m128i c, __m128i i32, const TintaSse2& t) {
  const __m128i bajos = _mm_set1_epi16(0x00FF);
  const __m128i altos = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m128i ce = _mm_and_si128(c, bajos);
  const __m128i co = _mm_srli_epi16(c, 8);
  const __m128i re =
      _mm_srli_epi16(_mm_add_epi16(t.par255, _mm_mullo_epi16(_mm_sub_epi16(ce, t.par), i32)), 8);
  const __m128i ro =
      _mm_and_si128(_mm_add_epi16(t.impar255, _mm_mullo_epi16(_mm_sub_epi16(co, t.impar), i32)), altos);
  return _mm_or_si128(re, ro);
}

template <bool kOpaco>
void MezclarSse2Con(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n,
                    uint8_t r, uint8_t g, uint8_t b) {
  const TintaSse2 tinta(r, g, b);
  const __m128i alfa = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m128i cero = _mm_setzero_si128();
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i i8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(intensidad + k));
    const __m128i i16[2] = {_mm_unpacklo_epi8(i8, cero), _mm_unpackhi_epi8(i8, cero)};
    for (size_t q = 0; q < 4; ++q) {
      const __m128i ih = i16[q / 2];
      const __m128i i32 = (q % 2) ? _mm_unpackhi_epi16(ih, ih) : _mm_unpacklo_epi16(ih, ih);
      auto* d = reinterpret_cast<__m128i*>(dst + 4 * (k + 4 * q));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * (k + 4 * q)));
      const __m128i mezcla = MezclaSse2(c, i32, tinta);
      if constexpr (kOpaco) {
        _mm_storeu_si128(d, _mm_or_si128(mezcla, alfa));
      } else {
        const __m128i viejo = _mm_and_si128(_mm_loadu_si128(d), alfa);
        _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(alfa, mezcla), viejo));
      }
    }
  }
  Escalar().Mezclar(dst + 4 * k, src + 4 * k, intensidad + k, n - k, r, g, b, kOpaco);
}

// Four colours; f32 holds each colour's factor 255 - s in both of its 16-bit halves.
inline __m128i OscureceSse2(__m128i c, __m128i f32) {
  const __m128i bajos = _mm_set1_epi16(0x00FF);
  const __m128i altos = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m128i re = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(c, bajos), f32), 8);
  const __m128i ro = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(c, 8), f32), altos);
  return _mm_or_si128(re, ro);
}

void OscurecerSse2(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n) {
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i cero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sombra + k));
    const __m128i f16[2] = {_mm_sub_epi16(c255, _mm_unpacklo_epi8(s8, cero)),
                            _mm_sub_epi16(c255, _mm_unpackhi_epi8(s8, cero))};
    __m128i m16[2] = {rgb, rgb};
    if (alturas != nullptr) {
      for (size_t h = 0; h < 2; ++h) {
        m16[h] = _mm_cmpgt_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(alturas + k + 8 * h)), cero);
      }
    }
    for (size_t q = 0; q < 4; ++q) {
      const __m128i fh = f16[q / 2];
      const __m128i f32 = (q % 2) ? _mm_unpackhi_epi16(fh, fh) : _mm_unpacklo_epi16(fh, fh);
      __m128i m = rgb;
      if (alturas != nullptr) {
        const __m128i mh = m16[q / 2];
        m = _mm_and_si128(rgb, (q % 2) ? _mm_unpackhi_epi16(mh, mh) : _mm_unpacklo_epi16(mh, mh));
      }
      auto* p = reinterpret_cast<__m128i*>(colores + 4 * (k + 4 * q));
      const __m128i c = _mm_loadu_si128(p);
      _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(m, OscureceSse2(c, f32)), _mm_andnot_si128(m, c)));
    }
  }
  Escalar().Oscurecer(colores + 4 * k, sombra + k, alturas == nullptr ? nullptr : alturas + k,
                      n - k);
}

// Four qvVECTOR records (48 bytes) split into their x, y and z lanes, and back.
inline void SepararXyz(const float* p, __m128& x, __m128& y, __m128& z) {
  const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
  const __m128 bc = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 0, 3, 2));   // b2 b3 c0 c1
  const __m128 ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));   // a1 a2 b0 b1
  const __m128 bc2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));  // b3 b3 c2 c2
  x = _mm_shuffle_ps(a, bc, _MM_SHUFFLE(3, 0, 3, 0));
  y = _mm_shuffle_ps(ab, bc2, _MM_SHUFFLE(2, 0, 2, 0));
  z = _mm_shuffle_ps(ab, c, _MM_SHUFFLE(3, 0, 3, 1));
}

inline void JuntarXyz(float* p, __m128 x, __m128 y, __m128 z) {
  const __m128 xy01 = _mm_unpacklo_ps(x, y);                          // x0 y0 x1 y1
  const __m128 zx = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));    // z0 z0 x1 x1
  const __m128 yz01 = _mm_unpacklo_ps(y, z);                          // y0 z0 y1 z1
  const __m128 xy23 = _mm_unpackhi_ps(x, y);                          // x2 y2 x3 y3
  const __m128 zx2 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));   // z2 z2 x3 x3
  const __m128 yz23 = _mm_unpackhi_ps(y, z);                          // y2 z2 y3 z3
  _mm_storeu_ps(p, _mm_shuffle_ps(xy01, zx, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(p + 4, _mm_shuffle_ps(yz01, xy23, _MM_SHUFFLE(1, 0, 3, 2)));
  _mm_storeu_ps(p + 8, _mm_shuffle_ps(zx2, yz23, _MM_SHUFFLE(3, 2, 2, 0)));
}

// Four shadow bytes from four clamped dots, each rounded to single before the scaling by 127.
inline uint32_t BytesDeSombra(__m128i lo, __m128i hi) {
  const __m128i i32 = _mm_unpacklo_epi64(lo, hi);
  const __m128i i16 = _mm_packs_epi32(i32, i32);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16)));
}

inline __m128i SombraDePd(__m128d dot) {
  // max/min return their second operand for NaN, so NaN becomes 0 as in the scalar form.
  const __m128d limitado =
      _mm_min_pd(_mm_max_pd(dot, _mm_setzero_pd()), _mm_set1_pd(2.0));
  const __m128d guardado = _mm_cvtps_pd(_mm_cvtpd_ps(limitado));
  return _mm_cvttpd_epi32(_mm_mul_pd(guardado, _mm_set1_pd(127.0)));
}

inline __m128d DotPd(__m128 x, __m128 y, __m128 z, const qvVECTOR& sol) {
  return _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(x), _mm_set1_pd(sol.x)),
                               _mm_mul_pd(_mm_cvtps_pd(y), _mm_set1_pd(sol.y))),
                    _mm_mul_pd(_mm_cvtps_pd(z), _mm_set1_pd(sol.z)));
}

void SombrasSse2(uint8_t* sombra, const qvVECTOR* normales, size_t n, qvVECTOR sol) {
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    __m128 x, y, z;
    SepararXyz(&normales[k].x, x, y, z);
    const __m128i lo = SombraDePd(DotPd(x, y, z, sol));
    const __m128i hi = SombraDePd(DotPd(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y),
                                        _mm_movehl_ps(z, z), sol));
    Guardar32(sombra + k, BytesDeSombra(lo, hi));
  }
  Escalar().Sombras(sombra + k, normales + k, n - k, sol);
}

// float(x^2 + y^2 + 1) with the squares and sums in double: the squared length of (x, y, -1).
inline __m128 LargoCuadradoSse2(__m128 x, __m128 y) {
  const __m128d uno = _mm_set1_pd(1.0);
  const auto mitad = [&](__m128 xs, __m128 ys) {
    const __m128d xd = _mm_cvtps_pd(xs), yd = _mm_cvtps_pd(ys);
    return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_mul_pd(xd, xd), _mm_mul_pd(yd, yd)), uno));
  };
  return _mm_movelh_ps(mitad(x, y), mitad(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y)));
}

// The four corner heights of four AUDT records (20 bytes apart), one lane per record.
inline void CargarAlturas(const AUDT* a, __m128& h0, __m128& h1, __m128& h2, __m128& h3) {
  const float* p = a->hs;
  h0 = _mm_loadu_ps(p);
  h1 = _mm_loadu_ps(p + 5);
  h2 = _mm_loadu_ps(p + 10);
  h3 = _mm_loadu_ps(p + 15);
  _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
}

void NormalesSse2(qvVECTOR* normales, const AUDT* alturas, size_t n) {
  static_assert(sizeof(AUDT) == 5 * sizeof(float) && sizeof(qvVECTOR) == 3 * sizeof(float));
  const __m128 signo = _mm_set1_ps(-0.0f), menosUno = _mm_set1_ps(-1.0f), medio = _mm_set1_ps(0.5f);
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    __m128 h0, h1, h2, h3;
    CargarAlturas(alturas + k, h0, h1, h2, h3);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(h0, h1), _mm_cmpunord_ps(h2, h3))) != 0) {
      Escalar().Normales(normales + k, alturas + k, 4);
      continue;
    }
    // The z component is -1, so the squared length is at least 1 and never needs replacing.
    const __m128 a = _mm_sub_ps(h0, h1), b = _mm_sub_ps(h2, h1);
    const __m128 n1x = _mm_xor_ps(a, signo), n1y = _mm_sub_ps(b, a);
    const __m128 l1 = _mm_sqrt_ps(LargoCuadradoSse2(n1x, n1y));
    const __m128 c = _mm_sub_ps(h1, h3), d = _mm_sub_ps(h2, h3);
    const __m128 n2x = _mm_xor_ps(d, signo), n2y = _mm_sub_ps(d, c);
    const __m128 l2 = _mm_sqrt_ps(LargoCuadradoSse2(n2x, n2y));
    const __m128 x = _mm_mul_ps(_mm_add_ps(_mm_div_ps(n1x, l1), _mm_div_ps(n2x, l2)), medio);
    const __m128 y = _mm_mul_ps(_mm_add_ps(_mm_div_ps(n1y, l1), _mm_div_ps(n2y, l2)), medio);
    const __m128 z =
        _mm_mul_ps(_mm_add_ps(_mm_div_ps(menosUno, l1), _mm_div_ps(menosUno, l2)), medio);
    JuntarXyz(&normales[k].x, x, y, z);
  }
  Escalar().Normales(normales + k, alturas + k, n - k);
}

constexpr Kernels kSse2{"sse2", MezclarSegunAlfa<MezclarSse2Con<true>, MezclarSse2Con<false>>, OscurecerSse2, SombrasSse2, NormalesSse2};

// ---- AVX2: eight colours or four records per step ----

// Spreads eight bytes at p over eight 32-bit lanes, each byte into both 16-bit halves.
// kAlto: into the high byte of each half instead, the low byte 0.
template <bool kAlto = false>
AVX2 inline __m256i RepartirBytes(const uint8_t* p) {
  int64_t ocho;
  std::memcpy(&ocho, p, sizeof ocho);
  const __m256i bajo = _mm256_setr_epi8(0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3, -1,
                                        4, -1, 4, -1, 5, -1, 5, -1, 6, -1, 6, -1, 7, -1, 7, -1);
  const __m256i alto = _mm256_setr_epi8(-1, 0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3,
                                        -1, 4, -1, 4, -1, 5, -1, 5, -1, 6, -1, 6, -1, 7, -1, 7);
  return _mm256_shuffle_epi8(_mm256_set1_epi64x(ocho), kAlto ? alto : bajo);
}

// Eight blended colours: blue and red from the even 16-bit lanes, green from the odd ones. In the
// opaque form the odd lanes hold green alone (a byte shuffle, where a shift would bring alpha down
// too), so the alpha lane is the constant impar255 holds there: 0xFF00 gives an opaque alpha with
// no further step. The other form keeps the shift, which needs no constant: the 32-bit build has
// eight vector registers.
struct TintaAvx2 {
  __m256i par, impar, par255, impar255;
};

template <bool kOpaco>
AVX2 inline __m256i MezclaAvx2(__m256i c, __m256i i32, const TintaAvx2& t) {
  const __m256i bajos = _mm256_set1_epi16(0x00FF);
  const __m256i altos = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m256i soloVerde =
      _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1,  //
                       1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
  const __m256i ce = _mm256_and_si256(c, bajos);
  const __m256i co = kOpaco ? _mm256_shuffle_epi8(c, soloVerde) : _mm256_srli_epi16(c, 8);
  const __m256i re =
      _mm256_srli_epi16(_mm256_add_epi16(t.par255, _mm256_mullo_epi16(_mm256_sub_epi16(ce, t.par), i32)), 8);
  const __m256i ro = _mm256_add_epi16(t.impar255, _mm256_mullo_epi16(_mm256_sub_epi16(co, t.impar), i32));
  return _mm256_blendv_epi8(re, ro, altos);
}

template <bool kOpaco>
AVX2 void MezclarAvx2Con(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad,
                         size_t n, uint8_t r, uint8_t g, uint8_t b) {
  TintaAvx2 tinta;
  tinta.par = _mm256_set1_epi32(static_cast<int32_t>(b | (uint32_t{r} << 16)));
  tinta.impar = _mm256_set1_epi32(g);
  const __m256i c255 = _mm256_set1_epi16(255);
  tinta.par255 = _mm256_mullo_epi16(tinta.par, c255);
  tinta.impar255 = _mm256_set1_epi32(static_cast<int32_t>(255u * g | (kOpaco ? 0xFF000000u : 0u)));
  const __m256i alfa = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  size_t k = Cabeza(dst, 32, n);
  Escalar().Mezclar(dst, src, intensidad, k, r, g, b, kOpaco);
#pragma GCC unroll 4
  for (; k + 8 <= n; k += 8) {
    const __m256i i32 = RepartirBytes(intensidad + k);
    auto* d = reinterpret_cast<__m256i*>(dst + 4 * k);
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * k));
    const __m256i mezcla = MezclaAvx2<kOpaco>(c, i32, tinta);
    if constexpr (kOpaco) {
      _mm256_storeu_si256(d, mezcla);
    } else {
      _mm256_storeu_si256(d, _mm256_blendv_epi8(mezcla, _mm256_loadu_si256(d), alfa));
    }
  }
  Escalar().Mezclar(dst + 4 * k, src + 4 * k, intensidad + k, n - k, r, g, b, kOpaco);
}

// Spreads eight shadow bytes at p over eight colours as the factors (255 - s) << 8, one in each
// 16-bit half: a high multiply by it is the darkening (x * (255 - s)) >> 8 of a channel in the low
// byte, and the whole product x * (255 - s) of a channel in the high byte.
AVX2 inline __m256i FactoresAvx2(const uint8_t* p) {
  return _mm256_xor_si256(RepartirBytes<true>(p), _mm256_set1_epi16(static_cast<int16_t>(0xFF00)));
}

// Bytes 0..2 of the colours of elements whose height is above 0, from eight heights at p.
AVX2 inline __m256i AlturasAvx2(const int16_t* p) {
  const __m256i h = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  const __m256i arriba = _mm256_cmpgt_epi16(h, _mm256_setzero_si256());
  const __m256i mascara = _mm256_setr_epi8(0, 0, 0, -1, 2, 2, 2, -1, 4, 4, 4, -1, 6, 6, 6, -1,
                                           8, 8, 8, -1, 10, 10, 10, -1, 12, 12, 12, -1, 14, 14, 14, -1);
  return _mm256_shuffle_epi8(arriba, mascara);
}

template <bool kConAlturas>
AVX2 void OscurecerAvx2Con(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas,
                           size_t n) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i pares = _mm256_set1_epi16(0x00FF);
  const __m256i impares = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  size_t k = Cabeza(colores, 32, n);
  Escalar().Oscurecer(colores, sombra, alturas, k);
#pragma GCC unroll 4
  for (; k + 8 <= n; k += 8) {
    const __m256i f = FactoresAvx2(sombra + k);
    auto* p = reinterpret_cast<__m256i*>(colores + 4 * k);
    const __m256i c = _mm256_loadu_si256(p);
    // Blue and red darkened in the low bytes; green (and alpha) multiplied in the high bytes.
    const __m256i re = _mm256_mulhi_epu16(_mm256_and_si256(c, pares), f);
    const __m256i ro = _mm256_mulhi_epu16(_mm256_and_si256(c, impares), f);
    const __m256i m = kConAlturas ? AlturasAvx2(alturas + k) : rgb;
    _mm256_storeu_si256(p, _mm256_blendv_epi8(c, _mm256_blendv_epi8(re, ro, impares), m));
  }
  Escalar().Oscurecer(colores + 4 * k, sombra + k, kConAlturas ? alturas + k : nullptr, n - k);
}

AVX2 void SombrasAvx2(uint8_t* sombra, const qvVECTOR* normales, size_t n, qvVECTOR sol) {
  const __m256d sx = _mm256_set1_pd(sol.x), sy = _mm256_set1_pd(sol.y), sz = _mm256_set1_pd(sol.z);
  const __m256d cero = _mm256_setzero_pd(), dos = _mm256_set1_pd(2.0), c127 = _mm256_set1_pd(127.0);
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    __m128 x, y, z;
    SepararXyz(&normales[k].x, x, y, z);
    const __m256d dot =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(x), sx),
                                    _mm256_mul_pd(_mm256_cvtps_pd(y), sy)),
                      _mm256_mul_pd(_mm256_cvtps_pd(z), sz));
    // max/min return their second operand for NaN, so NaN becomes 0 as in the scalar form.
    const __m256d limitado = _mm256_min_pd(_mm256_max_pd(dot, cero), dos);
    const __m256d guardado = _mm256_cvtps_pd(_mm256_cvtpd_ps(limitado));
    const __m128i i32 = _mm256_cvttpd_epi32(_mm256_mul_pd(guardado, c127));
    const __m128i i16 = _mm_packs_epi32(i32, i32);
    Guardar32(sombra + k, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16))));
  }
  Escalar().Sombras(sombra + k, normales + k, n - k, sol);
}

// float(x^2 + y^2 + 1) for eight lanes, the squares and sums in double.
AVX2 inline __m128 LargoCuadradoMitad(__m128 x, __m128 y) {
  const __m256d xd = _mm256_cvtps_pd(x), yd = _mm256_cvtps_pd(y);
  return _mm256_cvtpd_ps(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(xd, xd), _mm256_mul_pd(yd, yd)), _mm256_set1_pd(1.0)));
}

AVX2 inline __m256 LargoCuadradoAvx2(__m256 x, __m256 y) {
  return _mm256_set_m128(LargoCuadradoMitad(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1)),
                         LargoCuadradoMitad(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y)));
}

// Eight elements a step: the divisions and roots, which bound this pass, at eight lanes each.
AVX2 void NormalesAvx2(qvVECTOR* normales, const AUDT* alturas, size_t n) {
  const __m256 signo = _mm256_set1_ps(-0.0f), menosUno = _mm256_set1_ps(-1.0f), medio = _mm256_set1_ps(0.5f);
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    __m128 a0, a1, a2, a3, b0, b1, b2, b3;
    CargarAlturas(alturas + k, a0, a1, a2, a3);
    CargarAlturas(alturas + k + 4, b0, b1, b2, b3);
    const __m256 h0 = _mm256_set_m128(b0, a0), h1 = _mm256_set_m128(b1, a1);
    const __m256 h2 = _mm256_set_m128(b2, a2), h3 = _mm256_set_m128(b3, a3);
    const __m256 nan = _mm256_or_ps(_mm256_cmp_ps(h0, h1, _CMP_UNORD_Q), _mm256_cmp_ps(h2, h3, _CMP_UNORD_Q));
    if (_mm256_movemask_ps(nan) != 0) {
      Escalar().Normales(normales + k, alturas + k, 8);
      continue;
    }
    const __m256 a = _mm256_sub_ps(h0, h1), b = _mm256_sub_ps(h2, h1);
    const __m256 n1x = _mm256_xor_ps(a, signo), n1y = _mm256_sub_ps(b, a);
    const __m256 l1 = _mm256_sqrt_ps(LargoCuadradoAvx2(n1x, n1y));
    const __m256 c = _mm256_sub_ps(h1, h3), d = _mm256_sub_ps(h2, h3);
    const __m256 n2x = _mm256_xor_ps(d, signo), n2y = _mm256_sub_ps(d, c);
    const __m256 l2 = _mm256_sqrt_ps(LargoCuadradoAvx2(n2x, n2y));
    const __m256 x = _mm256_mul_ps(_mm256_add_ps(_mm256_div_ps(n1x, l1), _mm256_div_ps(n2x, l2)), medio);
    const __m256 y = _mm256_mul_ps(_mm256_add_ps(_mm256_div_ps(n1y, l1), _mm256_div_ps(n2y, l2)), medio);
    const __m256 z =
        _mm256_mul_ps(_mm256_add_ps(_mm256_div_ps(menosUno, l1), _mm256_div_ps(menosUno, l2)), medio);
    JuntarXyz(&normales[k].x, _mm256_castps256_ps128(x), _mm256_castps256_ps128(y), _mm256_castps256_ps128(z));
    JuntarXyz(&normales[k + 4].x, _mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1),
              _mm256_extractf128_ps(z, 1));
  }
  Escalar().Normales(normales + k, alturas + k, n - k);
}

// The form CTerreno takes where AVX2 is there without AVX-512, chosen pass by pass by CTerreno_bench
// on such a machine (AMD EPYC, 255 x 255, medians of 15 to 31 interleaved runs): every pass beats
// its SSE2 form (Recalcular 8.2x the scalar form against 3.5x, SombrearMapa 21x against 9.1x,
// CalcularSombrasMapa 8.8x against 7.2x, CalcularNormales 3.6x against 2.9x). The colour passes
// are bound by vector instructions (about four a cycle), not by memory: on an AVX-512 EPYC, with
// these forms run as they are, 31 interleaved runs gave Recalcular 3.17x memcpy of the colours,
// Refresh 2.85x, SombrearMapa 2.67x, SombrearMapaHQ 2.12x (a plain AVX2 copy loop: 1.2x).
constexpr Kernels kAvx2{"avx2", MezclarSegunAlfa<MezclarAvx2Con<true>, MezclarAvx2Con<false>>,
                        OscurecerSegunAlturas<OscurecerAvx2Con<true>, OscurecerAvx2Con<false>>,
                        SombrasAvx2, NormalesAvx2};

#undef AVX2

// ---- AVX-512BW: sixteen colours per step. Masked byte stores leave alpha unwritten, so the
// passes that keep alpha need not read the destination. ----

#define AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// A byte mask with the nonzero bytes of v, made by an instruction once a call: from a 64-bit
// immediate the 32-bit build makes it in every step with two 32-bit stores and a 64-bit load,
// a stalled store forwarding each time.
AVX512 inline __mmask64 BytesNoNulos(__m512i v) { return _mm512_test_epi8_mask(v, v); }

AVX512 inline __mmask64 MascaraRgb() { return BytesNoNulos(_mm512_set1_epi32(0x00FFFFFF)); }

// Spreads sixteen bytes at p over sixteen 32-bit lanes, each byte into both 16-bit halves.
// kAlto: into the high byte of each half instead, the low byte 0.
constexpr std::array<uint8_t, 64> MascaraRepartir(bool alto) {
  std::array<uint8_t, 64> m{};
  for (size_t q = 0; q < 64; ++q) {
    // Byte q belongs to colour q / 4: byte q / 4 of the 16 at p, which every 128-bit lane holds.
    m[q] = q % 2 == (alto ? 1u : 0u) ? static_cast<uint8_t>(q / 4) : 0x80;
  }
  return m;
}

alignas(64) constexpr std::array<uint8_t, 64> kRepartirBajo = MascaraRepartir(false);
alignas(64) constexpr std::array<uint8_t, 64> kRepartirAlto = MascaraRepartir(true);

template <bool kAlto = false>
AVX512 inline __m512i RepartirBytes16(const uint8_t* p) {
  // The zero-masked forms of these intrinsics: the plain ones trip a false uninitialised warning.
  const __m512i bytes = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  return _mm512_shuffle_epi8(bytes, _mm512_load_si512((kAlto ? kRepartirAlto : kRepartirBajo).data()));
}

// a | (b & c) in one instruction.
AVX512 inline __m512i OrDeAnd(__m512i a, __m512i b, __m512i c) {
  return _mm512_ternarylogic_epi32(a, b, c, 0xF8);
}

template <bool kOpaco>
AVX512 void MezclarAvx512Con(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad,
                             size_t n, uint8_t r, uint8_t g, uint8_t b) {
  const __m512i par = _mm512_set1_epi32(static_cast<int32_t>(b | (uint32_t{r} << 16)));
  const __m512i impar = _mm512_set1_epi32(g);
  const __m512i c255 = _mm512_set1_epi16(255);
  const __m512i par255 = _mm512_mullo_epi16(par, c255);
  // As in the AVX2 form: the opaque form's odd lanes hold green alone, and alpha comes out 255.
  const __m512i impar255 =
      _mm512_set1_epi32(static_cast<int32_t>(255u * g | (kOpaco ? 0xFF000000u : 0u)));
  const __m512i soloVerde =
      _mm512_set4_epi32(static_cast<int32_t>(0x8080800Du), static_cast<int32_t>(0x80808009u),
                        static_cast<int32_t>(0x80808005u), static_cast<int32_t>(0x80808001u));
  const __m512i bajos = _mm512_set1_epi16(0x00FF);
  const __m512i altos = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  const __mmask64 rgb = MascaraRgb();
  size_t k = Cabeza(dst, 64, n);
  Escalar().Mezclar(dst, src, intensidad, k, r, g, b, kOpaco);
#pragma GCC unroll 4
  for (; k + 16 <= n; k += 16) {
    const __m512i i32 = RepartirBytes16(intensidad + k);
    const __m512i c = _mm512_loadu_si512(src + 4 * k);
    const __m512i ce = _mm512_and_si512(c, bajos);
    const __m512i co = kOpaco ? _mm512_shuffle_epi8(c, soloVerde) : _mm512_srli_epi16(c, 8);
    const __m512i re = _mm512_srli_epi16(
        _mm512_add_epi16(par255, _mm512_mullo_epi16(_mm512_sub_epi16(ce, par), i32)), 8);
    const __m512i ro =
        _mm512_add_epi16(impar255, _mm512_mullo_epi16(_mm512_sub_epi16(co, impar), i32));
    const __m512i mezcla = OrDeAnd(re, ro, altos);
    if constexpr (kOpaco) {
      _mm512_storeu_si512(dst + 4 * k, mezcla);
    } else {
      _mm512_mask_storeu_epi8(dst + 4 * k, rgb, mezcla);
    }
  }
  Escalar().Mezclar(dst + 4 * k, src + 4 * k, intensidad + k, n - k, r, g, b, kOpaco);
}

// The shadow factors of sixteen colours, as FactoresAvx2 spreads them.
AVX512 inline __m512i FactoresAvx512(const uint8_t* p) {
  return _mm512_xor_si512(RepartirBytes16<true>(p), _mm512_set1_epi16(static_cast<int16_t>(0xFF00)));
}

template <bool kConAlturas>
AVX512 void OscurecerAvx512Con(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas,
                               size_t n) {
  const __m512i pares = _mm512_set1_epi16(0x00FF);
  const __m512i impares = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  const __mmask64 rgb = MascaraRgb();
  size_t k = Cabeza(colores, 64, n);
  Escalar().Oscurecer(colores, sombra, alturas, k);
#pragma GCC unroll 4
  for (; k + 16 <= n; k += 16) {
    const __m512i f = FactoresAvx512(sombra + k);
    uint8_t* p = colores + 4 * k;
    const __m512i c = _mm512_loadu_si512(p);
    const __m512i re = _mm512_mulhi_epu16(_mm512_and_si512(c, pares), f);
    const __m512i ro = _mm512_mulhi_epu16(_mm512_and_si512(c, impares), f);
    __m512i oscuro = OrDeAnd(re, ro, impares);
    if constexpr (kConAlturas) {
      const __mmask16 arriba = _mm256_cmpgt_epi16_mask(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(alturas + k)), _mm256_setzero_si256());
      oscuro = _mm512_mask_blend_epi32(arriba, c, oscuro);
    }
    _mm512_mask_storeu_epi8(p, rgb, oscuro);
  }
  Escalar().Oscurecer(colores + 4 * k, sombra + k, kConAlturas ? alturas + k : nullptr, n - k);
}

// The form CTerreno takes where AVX-512BW is there without VBMI, chosen pass by pass by
// CTerreno_bench on an AVX-512 server (255 x 255, medians of 15 to 31 interleaved runs): the colour
// passes here beat their AVX2 forms (against memcpy of the colours: Recalcular 1.59x against 3.17x,
// Refresh 1.63x against 2.85x, SombrearMapa 1.47x against 2.67x, SombrearMapaHQ 1.12x against
// 2.12x); the shadow and normal passes are bound by their divisions, roots and double-precision
// steps, where wider vectors gained nothing (normals with the doubles eight to a register: 3.0x the
// scalar form against AVX2's 3.1x), so the AVX2 ones stay.
constexpr Kernels kAvx512{"avx512bw", MezclarSegunAlfa<MezclarAvx512Con<true>, MezclarAvx512Con<false>>,
                          OscurecerSegunAlturas<OscurecerAvx512Con<true>, OscurecerAvx512Con<false>>,
                          SombrasAvx2, NormalesAvx2};

#undef AVX512

// Only in the 64-bit build: with eight vector registers the planes' tables and tints spill, and
// there (orvane3_formas_bench under Wine, 9 interleaved runs) they lost to the AVX-512BW form
// (Recalcular 4.0 against 3.3 us, SombrearMapa 8.9 against 2.9 us).
#if defined(__x86_64__)

// ---- AVX-512 VBMI: thirty-two colours per step, on planes: a byte permute gathers one channel of
// all 32 colours into a register of 16-bit lanes, so no lane is spent on alpha, every lane of a
// plane takes the same tint and the intensities need only widening; three more permutes put the
// channels back together. The colour passes are bound by vector instructions, not by memory, and
// this takes the fewest. ----

#define AVX512VBMI __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

// Permute indices for the planes of 32 colours (a byte below 64 picks from the first table, 64 and
// above from the second). `canal`: channel c of colour l (of the 128 source bytes) into lane l, in
// its low or high byte as `alto` says (the other byte zeroed by the permute's mask). `colores`: back
// into colours 0..15 and 16..31 from two registers: blue in the low and red in the high byte of
// lane l of the first, green in byte `verdeAlto` of lane l of the second; alpha positions 0xFF,
// which a permute that keeps its index bytes there writes as the opaque alpha.
struct TablasPlanas {
  alignas(64) uint8_t canal[3][64];
  alignas(64) uint8_t colores[2][64];
};

constexpr TablasPlanas HacerTablasPlanas(std::array<size_t, 3> alto, size_t verdeAlto) {
  TablasPlanas t{};
  for (size_t c = 0; c < 3; ++c) {
    for (size_t l = 0; l < 32; ++l) t.canal[c][2 * l + alto[c]] = static_cast<uint8_t>(4 * l + c);
  }
  for (size_t o = 0; o < 2; ++o) {
    for (size_t q = 0; q < 64; ++q) {
      const size_t l = 16 * o + q / 4, canal = q % 4;
      t.colores[o][q] = static_cast<uint8_t>(canal == 3   ? 0xFF
                                             : canal == 1 ? 64 + 2 * l + verdeAlto
                                                          : 2 * l + canal / 2);
    }
  }
  return t;
}

// Mixing: every channel in the low byte, every result in the high byte of its lane; one more
// permute brings blue's and red's results together (a shift and a merge measured slower).
alignas(64) constexpr TablasPlanas kTablasMezclar = HacerTablasPlanas({0, 0, 0}, 1);

constexpr std::array<uint8_t, 64> HacerAzulRojo() {
  std::array<uint8_t, 64> t{};
  for (size_t l = 0; l < 32; ++l) {
    t[2 * l] = static_cast<uint8_t>(2 * l + 1);
    t[2 * l + 1] = static_cast<uint8_t>(64 + 2 * l + 1);
  }
  return t;
}

alignas(64) constexpr std::array<uint8_t, 64> kAzulRojo = HacerAzulRojo();

template <bool kOpaco>
AVX512VBMI void MezclarVbmiCon(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad,
                               size_t n, uint8_t r, uint8_t g, uint8_t b) {
  // Immediates are fine here, in the 64-bit build (and measured faster than MascaraRgb).
  constexpr __mmask64 rgb = 0x7777777777777777ull, bajos = 0x5555555555555555ull;
  const uint8_t tinta[3] = {b, g, r};
  __m512i par[3], par255[3], canal[3];
  for (size_t q = 0; q < 3; ++q) {
    par[q] = _mm512_set1_epi16(tinta[q]);
    par255[q] = _mm512_set1_epi16(static_cast<int16_t>(255 * tinta[q]));
    canal[q] = _mm512_load_si512(kTablasMezclar.canal[q]);
  }
  const __m512i azulRojo = _mm512_load_si512(kAzulRojo.data());
  const __m512i colores0 = _mm512_load_si512(kTablasMezclar.colores[0]);
  const __m512i colores1 = _mm512_load_si512(kTablasMezclar.colores[1]);
  size_t k = Cabeza(dst, 64, n);
  Escalar().Mezclar(dst, src, intensidad, k, r, g, b, kOpaco);
#pragma GCC unroll 2
  for (; k + 32 <= n; k += 32) {
    const __m512i c0 = _mm512_loadu_si512(src + 4 * k), c1 = _mm512_loadu_si512(src + 4 * k + 64);
    const __m512i i =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(intensidad + k)));
    __m512i v[3];
    for (size_t q = 0; q < 3; ++q) {
      const __m512i c = _mm512_maskz_permutex2var_epi8(bajos, c0, canal[q], c1);
      v[q] = _mm512_add_epi16(par255[q], _mm512_mullo_epi16(_mm512_sub_epi16(c, par[q]), i));
    }
    const __m512i br = _mm512_permutex2var_epi8(v[0], azulRojo, v[2]);
    if constexpr (kOpaco) {
      _mm512_storeu_si512(dst + 4 * k, _mm512_mask2_permutex2var_epi8(br, colores0, rgb, v[1]));
      _mm512_storeu_si512(dst + 4 * k + 64, _mm512_mask2_permutex2var_epi8(br, colores1, rgb, v[1]));
    } else {
      _mm512_mask_storeu_epi8(dst + 4 * k, rgb, _mm512_permutex2var_epi8(br, colores0, v[1]));
      _mm512_mask_storeu_epi8(dst + 4 * k + 64, rgb, _mm512_permutex2var_epi8(br, colores1, v[1]));
    }
  }
  MezclarAvx512Con<kOpaco>(dst + 4 * k, src + 4 * k, intensidad + k, n - k, r, g, b);
}

// Darkening: blue and green in the high byte of their lanes, so that a high multiply leaves their
// results in the low byte; red in the low byte, so that a low multiply leaves its result in the
// high byte, beside blue's.
alignas(64) constexpr TablasPlanas kTablasOscurecer = HacerTablasPlanas({1, 1, 0}, 0);

AVX512VBMI void OscurecerConAlturasVbmi(uint8_t* colores, const uint8_t* sombra,
                                        const int16_t* alturas, size_t n) {
  constexpr __mmask64 rgb = 0x7777777777777777ull, bajos = 0x5555555555555555ull;
  constexpr __mmask64 altosK = 0xAAAAAAAAAAAAAAAAull;
  const __m512i azul = _mm512_load_si512(kTablasOscurecer.canal[0]);
  const __m512i verde = _mm512_load_si512(kTablasOscurecer.canal[1]);
  const __m512i rojo = _mm512_load_si512(kTablasOscurecer.canal[2]);
  const __m512i colores0 = _mm512_load_si512(kTablasOscurecer.colores[0]);
  const __m512i colores1 = _mm512_load_si512(kTablasOscurecer.colores[1]);
  const __m512i altos = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  size_t k = Cabeza(colores, 64, n);
  Escalar().Oscurecer(colores, sombra, alturas, k);
#pragma GCC unroll 2
  for (; k + 32 <= n; k += 32) {
    uint8_t* p = colores + 4 * k;
    const __m512i c0 = _mm512_loadu_si512(p), c1 = _mm512_loadu_si512(p + 64);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sombra + k));
    const __m512i f = _mm512_cvtepu8_epi16(_mm256_xor_si256(s, _mm256_set1_epi8(-1)));  // 255 - s
    const __m512i b = _mm512_mulhi_epu16(_mm512_maskz_permutex2var_epi8(altosK, c0, azul, c1), f);
    const __m512i g = _mm512_mulhi_epu16(_mm512_maskz_permutex2var_epi8(altosK, c0, verde, c1), f);
    const __m512i r = _mm512_mullo_epi16(_mm512_maskz_permutex2var_epi8(bajos, c0, rojo, c1), f);
    const __m512i br = OrDeAnd(b, r, altos);
    const __m512i o0 = _mm512_permutex2var_epi8(br, colores0, g);
    const __m512i o1 = _mm512_permutex2var_epi8(br, colores1, g);
    // One bit a colour: colours 0..15 of the step in the low half, 16..31 in the high one.
    const __mmask32 arriba =
        _mm512_cmpgt_epi16_mask(_mm512_loadu_si512(alturas + k), _mm512_setzero_si512());
    const auto bajos16 = static_cast<__mmask16>(arriba);
    const auto altos16 = static_cast<__mmask16>(arriba >> 16);
    _mm512_mask_storeu_epi8(p, rgb, _mm512_mask_blend_epi32(bajos16, c0, o0));
    _mm512_mask_storeu_epi8(p + 64, rgb, _mm512_mask_blend_epi32(altos16, c1, o1));
  }
  OscurecerAvx512Con<true>(colores + 4 * k, sombra + k, alturas + k, n - k);
}

// The form CTerreno takes where VBMI is there too (same server, 31 interleaved runs, against memcpy
// of the colours): Recalcular 1.37x (AVX-512BW 1.59x), Refresh 1.34x (1.63x), SombrearMapa 1.33x
// (1.47x); SombrearMapaHQ stays with the AVX-512BW form (1.12x).
// Darkening on planes only where the heights are tested: they come as one bit a colour there.
// Without them the permutes cost more than the lanes they save (SombrearMapaHQ 1.21x memcpy against
// 1.13x).
constexpr Kernels kAvx512Vbmi{"avx512vbmi", MezclarSegunAlfa<MezclarVbmiCon<true>, MezclarVbmiCon<false>>,
                              OscurecerSegunAlturas<OscurecerConAlturasVbmi, OscurecerAvx512Con<false>>,
                              SombrasAvx2, NormalesAvx2};

#undef AVX512VBMI

#endif  // 64-bit

}  // namespace

std::span<const Kernels* const> Acelerados() {
  static const auto lista = [] {
    struct Lista {
      std::array<const Kernels*, 4> formas{};
      size_t cantidad = 0;
    } l;
    l.formas[l.cantidad++] = &kSse2;
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
      l.formas[l.cantidad++] = &kAvx2;
      if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
          __builtin_cpu_supports("avx512vl")) {
        l.formas[l.cantidad++] = &kAvx512;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx512vbmi")) l.formas[l.cantidad++] = &kAvx512Vbmi;
#endif
      }
    }
    return l;
  }();
  return {lista.formas.data(), lista.cantidad};
}

#else

std::span<const Kernels* const> Acelerados() { return {}; }

#endif

}  // namespace orvane3::terreno
