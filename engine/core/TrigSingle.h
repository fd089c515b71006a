// Sine, cosine and arc cosine of a single-precision argument rounded to single precision, the
// library's own, so that every build gives the same bits: the runtimes' sin, cos and acos differ
// between platforms (huge arguments, infinities). For every float the results are those of
// (float)sin(x), (float)cos(x) and (float)acos(x) with the x86-64 C runtime, the library's results
// before it had these: the true values rounded to nearest single but at five arguments, where that
// runtime's last-place error crosses a midpoint (kept in TrigSingle.cpp). Special arguments give its
// NaNs: the argument's own NaN made quiet, and for infinities (sin, cos) the negative default NaN,
// for |x| > 1 (acos) the positive one.
//
// The common case is fast: a double-precision evaluation close to 1e-16 is rounded to single where no
// rounding midpoint of single precision lies within its error bound; then both round to the same
// value. Tiny and huge arguments, special ones and the rare values next to a midpoint take the exact
// path (reduction with 2/π to 160 bits, series in double-double).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace orvane3 {

namespace trig_detail {

// π/2 in three parts; the first two have 33 significant bits, so k × part is exact for k < 2^20.
constexpr double kPio2Part1 = 1.57079632673412561417e+00;
constexpr double kPio2Part2 = 6.07710050630396597660e-11;
constexpr double kPio2Part3 = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// True when rounding `value` to single might depend on bits beyond its last few: its bits below
// single precision are within 256 units of double precision of the halfway point.
inline bool NearSingleMidpoint(double value) noexcept {
  const uint64_t below = std::bit_cast<uint64_t>(value) & ((uint64_t{1} << 29) - 1);
  const uint64_t half = uint64_t{1} << 28;
  return below + 256 - half <= 512;  // |below − half| ≤ 256, with unsigned wrap-around
}

using Pair = double __attribute__((vector_size(16)));

// sin r and cos r for r in [−π/4, π/4], side by side: r + r·z·S(z) and (1 − z/2) + z²·C(z) with z = r²,
// S and C the Taylor series up to r^15 and r^16 (truncation below 1e-16, far inside the midpoint
// margin), in Estrin's order to keep the dependency chains short.
inline Pair SinCosKernel(double r) noexcept {
  const double z = r * r;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const Pair c0 = {-1.0 / 6.0, 1.0 / 24.0};
  const Pair c1 = {1.0 / 120.0, -1.0 / 720.0};
  const Pair c2 = {-1.0 / 5040.0, 1.0 / 40320.0};
  const Pair c3 = {1.0 / 362880.0, -1.0 / 3628800.0};
  const Pair c4 = {-1.0 / 39916800.0, 1.0 / 479001600.0};
  const Pair c5 = {1.0 / 6227020800.0, -1.0 / 87178291200.0};
  const Pair c6 = {-1.0 / 1307674368000.0, 1.0 / 20922789888000.0};
  const Pair vz = {z, z};
  const Pair vz2 = {z2, z2};
  const Pair vz4 = {z4, z4};
  const Pair series = (c0 + vz * c1) + vz2 * (c2 + vz * c3) + vz4 * ((c4 + vz * c5) + vz2 * c6);
  const Pair base = {r, 1.0 - 0.5 * z};
  const Pair scale = {r * z, z2};
  return base + scale * series;
}

// The exact path of SinCosSingle: every argument, correctly rounded.
void SinCosExact(float x, float& s, float& c) noexcept;

}  // namespace trig_detail

// Sets s and c to sin x and cos x rounded to single.
inline void SinCosSingle(float x, float& s, float& c) noexcept {
  using namespace trig_detail;
  const float magnitude = std::fabs(x);
  if (magnitude >= 0x1p-20f && magnitude <= 1024.0f) {
    const double a = magnitude;
    const auto k = static_cast<int32_t>(a * kTwoOverPi + 0.5);
    const double kd = k;
    const double r = ((a - kd * kPio2Part1) - kd * kPio2Part2) - kd * kPio2Part3;
    const Pair both = SinCosKernel(r);
    const double sr = both[0];
    const double cr = both[1];
    // Quadrant k: swap the two for odd k, and negate by flipping sign bits (no unpredictable branch).
    const double pair[2] = {sr, cr};
    const auto q = static_cast<uint64_t>(k);
    const uint64_t sineSign = ((q & 2) << 62) ^ (static_cast<uint64_t>(std::bit_cast<uint32_t>(x) >> 31) << 63);
    const uint64_t cosineSign = ((q + 1) & 2) << 62;
    const double sine = std::bit_cast<double>(std::bit_cast<uint64_t>(pair[q & 1]) ^ sineSign);
    const double cosine = std::bit_cast<double>(std::bit_cast<uint64_t>(pair[(q & 1) ^ 1]) ^ cosineSign);
    if (!NearSingleMidpoint(sine) && !NearSingleMidpoint(cosine)) {
      s = static_cast<float>(sine);
      c = static_cast<float>(cosine);
      return;
    }
  }
  SinCosExact(x, s, c);
}

// sin x rounded to single.
inline float SinSingle(float x) noexcept {
  float s, c;
  SinCosSingle(x, s, c);
  return s;
}

// acos x rounded to single (in [0, π] for x in [−1, 1]).
float AcosSingle(float x) noexcept;

}  // namespace orvane3
