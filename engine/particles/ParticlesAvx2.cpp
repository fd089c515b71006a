// The updates of alive particles four at a time, in AVX2 double precision, chosen at run time; the
// same operations in the same order as particles::Advance, lane by lane, so the same bits. No -march
// flag is needed: the wider code is confined to the functions marked for it.
//
// Where a NaN is among the values that are added or multiplied, four records go to particles::Advance
// instead, which says whose NaN comes out where two meet (the compiler may swap the operands of the
// intrinsics as it likes). Without one, every NaN the arithmetic makes is the default NaN, so the
// operand order cannot show, and the plain operations give the same bits.
#include <cmath>
#include <cstddef>

#include "engine/particles/ParticleAdvance.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define ORVANE3_PARTICLES_X86 1
#endif

namespace orvane3::particles {

#ifdef ORVANE3_PARTICLES_X86
namespace {

// The helpers carry the mark as well as the main routine: the compiler refuses to inline an AVX2
// intrinsic into a function that is not built for AVX2.
#define AVX2 __attribute__((target("avx2")))

// The 32-byte loads and stores start at Pos.x and must end with size: 28 + 4 = 32, where progress
// begins. Two floats swapped before size would pass this check and still mix up the columns.
static_assert(sizeof(Particle) == 64 && offsetof(Particle, size) == 28 && offsetof(Particle, progress) == 32 &&
              offsetof(Particle, alpha) == 40 && offsetof(Particle, alpha_factor) == 44);

// Four rows of eight floats to eight columns of four, two to a register: (0 | 4), (1 | 5), (2 | 6),
// (3 | 7). The same steps turn the columns back into rows.
AVX2 inline void Transponer(__m256& r0, __m256& r1, __m256& r2, __m256& r3) {
  // Unpack and shuffle work inside each 128-bit half, so these are two separate 4 × 4 transposes;
  // that is why column 0 shares a register with column 4.
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
  const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
  r0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  r1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  r2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  r3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

AVX2 inline __m256d Ancho(__m128 v) { return _mm256_cvtps_pd(v); }
// Rounds to float exactly where the scalar rules cast; an extra or a missing rounding changes the
// bits.
AVX2 inline __m128 Estrecho(__m256d v) { return _mm256_cvtpd_ps(v); }

// The four 64-bit masks of a double comparison as four 32-bit masks.
AVX2 inline __m128 Mascara(__m256d m) {
  // Each 64-bit mask is all ones or all zeros, so its low half is enough; the even halves are
  // gathered into the lower 128 bits.
  const __m256i pares = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(m), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  return _mm_castsi128_ps(_mm256_castsi256_si128(pares));
}

// a where m is set, b elsewhere.
AVX2 inline __m128 Elegir(__m128 m, __m128 a, __m128 b) { return _mm_blendv_ps(b, a, m); }

// Slowed(), lane by lane.
AVX2 inline __m128 Frenar(__m128 v, __m256d f) {
  // Works on the magnitude, |v| − f, and puts the sign back if something is left. With f = 1, −3
  // gives 2 and then −2; with f = 5, 1 gives −4 and stops at 0.
  const __m128 signo = _mm_set1_ps(-0.0f);
  const __m128 moviendo = _mm_cmp_ps(v, _mm_setzero_ps(), _CMP_NEQ_OQ);  // not 0, not NaN
  const __m256d frenado = _mm256_sub_pd(Ancho(_mm_andnot_ps(signo, v)), f);
  const __m128 positivo = Mascara(_mm256_cmp_pd(frenado, _mm256_setzero_pd(), _CMP_GT_OQ));
  const __m128 parado = Mascara(_mm256_cmp_pd(frenado, _mm256_setzero_pd(), _CMP_LE_OQ));
  const __m128 s = Estrecho(frenado);
  __m128 r = Elegir(parado, _mm_setzero_ps(), s);
  r = Elegir(positivo, _mm_or_ps(s, _mm_and_ps(signo, v)), r);
  return Elegir(moviendo, r, v);
}

// Whether any of the 32 floats is a NaN (an unordered comparison is true where either side is one).
AVX2 inline bool AlgunNaN(__m256 a, __m256 b, __m256 c, __m256 d) {
  return _mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(a, b, _CMP_UNORD_Q), _mm256_cmp_ps(c, d, _CMP_UNORD_Q))) != 0;
}

// The records alive[i] for i in [from, to) by the scalar update, kept out of line so that it costs
// the vector loop nothing while no NaN comes.
__attribute__((noinline)) int32_t UnoAUno(Particle* block, const int32_t* alive, int32_t from, int32_t to,
                                          const float* progress, const float* sines, const float* cosines,
                                          const StepConstants& c, PARTVERTEX* vList, int32_t n) {
  for (int32_t i = from; i < to; ++i) Advance(block[alive[i]], progress[i], sines[i], cosines[i], c, vList, n);
  return n;
}

// Truncate(), lane by lane: the hardware conversion gives INT32_MIN for every value out of range.
AVX2 inline __m128i Truncar(__m256d v) { return _mm256_cvttpd_epi32(v); }

AVX2 int32_t AvanzarAvx2(Particle* block, const int32_t* alive, int32_t count, const float* progress,
                         const float* sines, const float* cosines, const StepConstants& c, PARTVERTEX* vList,
                         int32_t n) {
  const __m256d dt = _mm256_set1_pd(c.dt), h = _mm256_set1_pd(c.h), growth = _mm256_set1_pd(c.growth);
  const __m256d friction = _mm256_set1_pd(c.friction);
  const __m256d uno = _mm256_set1_pd(1.0), cero = _mm256_setzero_pd();
  const __m128 limit = _mm_set1_ps(c.limit);
  const __m256d ox = _mm256_set1_pd(c.ox), oy = _mm256_set1_pd(c.oy);
  const __m128i ff = _mm_set1_epi32(0xFF);
  const bool constanteNaN = std::isnan(c.dt) || std::isnan(c.h) || std::isnan(c.ox) || std::isnan(c.oy) ||
                            (c.grows && std::isnan(c.growth));
  if (constanteNaN) return UnoAUno(block, alive, 0, count, progress, sines, cosines, c, vList, n);
  for (int32_t i = 0; i < count; i += 4) {
    Particle* P[4] = {&block[alive[i]], &block[alive[i + 1]], &block[alive[i + 2]], &block[alive[i + 3]]};
    // Rows of position, speed, acceleration and size, one record each; then columns: x | spdY,
    // y | accX, z | accY, spdX | size.
    __m256 f0 = _mm256_loadu_ps(&P[0]->Pos.x), f1 = _mm256_loadu_ps(&P[1]->Pos.x);
    __m256 f2 = _mm256_loadu_ps(&P[2]->Pos.x), f3 = _mm256_loadu_ps(&P[3]->Pos.x);
    if (AlgunNaN(f0, f1, f2, f3)) {
      n = UnoAUno(block, alive, i, i + 4, progress, sines, cosines, c, vList, n);
      continue;
    }
    Transponer(f0, f1, f2, f3);
    const __m128 x0 = _mm256_castps256_ps128(f0), spdY = _mm256_extractf128_ps(f0, 1);
    const __m128 y0 = _mm256_castps256_ps128(f1);
    __m128 accX = _mm256_extractf128_ps(f1, 1);
    const __m128 z = _mm256_castps256_ps128(f2);
    __m128 accY = _mm256_extractf128_ps(f2, 1);
    const __m128 spdX = _mm256_castps256_ps128(f3);
    __m128 size = _mm256_extractf128_ps(f3, 1);

    const __m128 pf = _mm_loadu_ps(progress + i);
    const __m256d p = Ancho(pf);

    if (c.grows) size = Estrecho(_mm256_add_pd(Ancho(size), growth));
    size = _mm_min_ps(limit, size);  // limit < size ? limit : size

    __m256d a = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(-4.0), _mm256_sub_pd(p, uno)), p);
    if (c.scalesAlpha) {
      a = _mm256_mul_pd(a, Ancho(_mm_setr_ps(P[0]->alpha_factor, P[1]->alpha_factor, P[2]->alpha_factor,
                                             P[3]->alpha_factor)));
    }
    a = _mm256_blendv_pd(a, cero, _mm256_cmp_pd(a, cero, _CMP_LT_OQ));
    a = _mm256_blendv_pd(a, uno, _mm256_cmp_pd(a, uno, _CMP_GT_OQ));  // exclusive with the one above
    const __m128 alpha = Estrecho(a);

    if (c.oscillates) {
      accX = Estrecho(_mm256_add_pd(Ancho(accX), Ancho(_mm_loadu_ps(sines + i))));
      accY = Estrecho(_mm256_add_pd(Ancho(accY), Ancho(_mm_loadu_ps(cosines + i))));
    }
    const __m256d ax = Ancho(accX), ay = Ancho(accY);
    __m128 sx = Estrecho(_mm256_add_pd(Ancho(spdX), _mm256_mul_pd(ax, dt)));
    __m128 sy = Estrecho(_mm256_add_pd(Ancho(spdY), _mm256_mul_pd(ay, dt)));
    const __m128 x = Estrecho(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ax, h), _mm256_mul_pd(Ancho(sx), dt)),
                                            Ancho(x0)));
    const __m128 y = Estrecho(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(h, ay), _mm256_mul_pd(Ancho(sy), dt)),
                                            Ancho(y0)));
    if (c.hasFriction) {
      sx = Frenar(sx, friction);
      sy = Frenar(sy, friction);
    }

    f0 = _mm256_set_m128(sy, x);
    f1 = _mm256_set_m128(accX, y);
    f2 = _mm256_set_m128(accY, z);
    f3 = _mm256_set_m128(size, sx);
    Transponer(f0, f1, f2, f3);
    _mm256_storeu_ps(&P[0]->Pos.x, f0);
    _mm256_storeu_ps(&P[1]->Pos.x, f1);
    _mm256_storeu_ps(&P[2]->Pos.x, f2);
    _mm256_storeu_ps(&P[3]->Pos.x, f3);

    const __m128i b = _mm_and_si128(Truncar(_mm256_mul_pd(p, _mm256_set1_pd(255.0))), ff);
    const __m128i rest = _mm_sub_epi32(ff, b);
    __m128i color = _mm_slli_epi32(_mm_and_si128(Truncar(_mm256_mul_pd(_mm256_set1_pd(255.0), Ancho(alpha))), ff), 24);
    for (int shift = 0; shift < 24; shift += 8) {
      const __m128i e = _mm_set1_epi32(static_cast<int32_t>((c.end >> shift) & 0xFFu));
      const __m128i s = _mm_set1_epi32(static_cast<int32_t>((c.start >> shift) & 0xFFu));
      const __m128i mixed = _mm_add_epi32(_mm_mullo_epi32(e, b), _mm_mullo_epi32(s, rest));
      color = _mm_or_si128(color, _mm_slli_epi32(_mm_srli_epi32(mixed, 8), shift));
    }
    const __m128 vx = Estrecho(_mm256_add_pd(ox, Ancho(x)));
    const __m128 vy = Estrecho(_mm256_add_pd(Ancho(y), oy));
    const __m128 menosSize = _mm_xor_ps(size, _mm_set1_ps(-0.0f));
    const int visibles = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(vx, menosSize), _mm_cmpgt_ps(vy, menosSize)));

    alignas(16) float progresos[4], alphas[4], xs[4], ys[4], sizes[4];
    alignas(16) int32_t colores[4];
    _mm_store_ps(progresos, pf);
    _mm_store_ps(alphas, alpha);
    _mm_store_ps(xs, vx);
    _mm_store_ps(ys, vy);
    _mm_store_ps(sizes, size);
    _mm_store_si128(reinterpret_cast<__m128i*>(colores), color);
    for (int k = 0; k < 4; ++k) {
      P[k]->progress = progresos[k];
      P[k]->alpha = alphas[k];
      PARTVERTEX& out = vList[n];
      out.v.x = xs[k];
      out.v.y = ys[k];
      out.v.z = 0.0f;
      out.Tamanio = sizes[k];
      out.color = colores[k];
      n += (visibles >> k) & 1;
    }
  }
  return n;
}

#undef AVX2

}  // namespace

WideAdvance ChosenWideAdvance() noexcept {
  __builtin_cpu_init();
  // Pairs the routine with 4, its group size. Without AVX2 the pointer is null, so it must be
  // tested before a call.
  if (__builtin_cpu_supports("avx2")) return {AvanzarAvx2, 4};
  return {nullptr, 1};
}

#else

WideAdvance ChosenWideAdvance() noexcept { return {nullptr, 1}; }

#endif

}  // namespace orvane3::particles
