// Sine and cosine of a single-precision argument rounded to single precision, with the very bits of
// (float)std::sin(x) and (float)std::cos(x): the particle step needs them for every oscillating particle.
//
// A double-precision evaluation close to 1e-16 is rounded to single only where no rounding midpoint of
// single precision lies within its error bound (and that of the runtime's sin and cos); then both round
// to the same value. Arguments outside the fast range, and the rare values next to a midpoint, are
// computed by the runtime itself.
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

}  // namespace trig_detail

// Sets s = (float)std::sin(x) and c = (float)std::cos(x), bit for bit.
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
  const double wide = x;
  s = static_cast<float>(std::sin(wide));
  c = static_cast<float>(std::cos(wide));
}

}  // namespace orvane3
