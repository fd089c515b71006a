#include "engine/core/TrigSingle.h"

#include <algorithm>

namespace orvane3 {
namespace {

// A double-double: the unevaluated sum hi + lo, |lo| ≤ half a unit of hi's last place, about 106
// bits. Built on exact double operations only (no fused multiply-add), so every build gives the
// same bits.
struct Wide {
  double hi, lo;
};

Wide QuickSum(double a, double b) noexcept {  // REQUIRES |a| ≥ |b| or a = 0
  const double s = a + b;
  return {s, b - (s - a)};
}

Wide Sum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

void Split(double a, double& high, double& low) noexcept {
  const double t = 134217729.0 * a;  // 2^27 + 1
  high = t - (t - a);
  low = a - high;
}

Wide Product(double a, double b) noexcept {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Wide Add(Wide x, Wide y) noexcept {
  Wide s = Sum(x.hi, y.hi);
  s.lo += x.lo + y.lo;
  return QuickSum(s.hi, s.lo);
}

Wide Mul(Wide x, Wide y) noexcept {
  Wide p = Product(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return QuickSum(p.hi, p.lo);
}

Wide Neg(Wide x) noexcept { return {-x.hi, -x.lo}; }

constexpr Wide kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// 1/n! for n = 0 … 27, each as the double-double nearest to it.
constexpr Wide kInverseFactorial[] = {
    {1.0, 0.0},
    {1.0, 0.0},
    {0x1.0000000000000p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
};

// sin r and cos r for |r| ≤ π/4 to about 2^-100: the Taylor series to r^27 and r^26 (the first term
// left out is below 2^-102), Horner's order in double-double.
void SinCosWide(Wide r, Wide& s, Wide& c) noexcept {
  const Wide z = Mul(r, r);
  auto term = [](int n) { return (n / 2) % 2 == 0 ? kInverseFactorial[n] : Neg(kInverseFactorial[n]); };
  Wide sine = term(27), cosine = term(26);
  for (int n = 25; n >= 3; n -= 2) sine = Add(Mul(sine, z), term(n));
  for (int n = 24; n >= 2; n -= 2) cosine = Add(Mul(cosine, z), term(n));
  s = Add(r, Mul(Mul(r, z), sine));
  c = Add({1.0, 0.0}, Mul(z, cosine));
}

// The bits of 2/π after the binary point, 32 at a time: enough for the largest float (2^127).
constexpr uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
                                       0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C};

// |x| × 2/π modulo 4 for finite x: the quadrant (0 … 3) and r = |x| − (quadrant + k·4)·π/2 in
// [−π/4, π/4], from 160 bits of 2/π in the window that |x|'s exponent selects (Payne and Hanek).
int Reduce(float x, Wide& r) noexcept {
  const uint32_t bits = std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu;
  const int exponent = static_cast<int>(bits >> 23);
  const uint32_t m = exponent == 0 ? bits : (bits & 0x7FFFFFu) | 0x800000u;
  const int q = std::max(exponent, 1) - 150;  // |x| = m · 2^q
  // Bits of 2/π of weight 2^-i with i ≤ q − 2 only add multiples of 4: start at the limb of i = q − 1.
  const int j0 = q - 1 > 1 ? (q - 2) / 32 : 0;
  constexpr int kLimbs = 7;
  uint32_t p[kLimbs + 1];  // m × the window, most significant limb first
  uint64_t carry = 0;
  for (int k = kLimbs - 1; k >= 0; --k) {
    const uint64_t t = static_cast<uint64_t>(m) * kTwoOverPiBits[j0 + k] + carry;
    p[k + 1] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  p[0] = static_cast<uint32_t>(carry);
  // Bit b of p (0 the least significant) weighs 2^(b − s).
  const int s = 32 * (j0 + kLimbs) - q;
  auto limb = [&](int fromLow) -> uint64_t { return fromLow <= kLimbs ? p[kLimbs - fromLow] : 0; };
  auto bitsAt = [&](int low) -> uint32_t {  // bits low … low + 31 of p (low ≥ 0), 0 beyond its top
    const int at = low / 32;
    return static_cast<uint32_t>(((limb(at + 1) << 32) | limb(at)) >> (low % 32));
  };
  int quadrant = static_cast<int>(bitsAt(s) & 3u);
  uint32_t f[4] = {bitsAt(s - 32), bitsAt(s - 64), bitsAt(s - 96), bitsAt(s - 128)};
  bool negative = false;
  if (f[0] & 0x80000000u) {  // a fraction of a half or more: the next quadrant, less 1 − fraction
    quadrant = (quadrant + 1) & 3;
    negative = true;
    uint64_t borrow = 1;  // 2^128 − f: complement and add 1
    for (int k = 3; k >= 0; --k) {
      const uint64_t t = static_cast<uint64_t>(~f[k]) + borrow;
      f[k] = static_cast<uint32_t>(t);
      borrow = t >> 32;
    }
  }
  Wide fraction = {f[3] * 0x1p-128, 0.0};
  fraction = Add(fraction, {f[2] * 0x1p-96, 0.0});
  fraction = Add(fraction, {f[1] * 0x1p-64, 0.0});
  fraction = Add(fraction, {f[0] * 0x1p-32, 0.0});
  r = Mul(fraction, kHalfPi);
  if (negative) r = Neg(r);
  return quadrant;
}

// v rounded to nearest single; hi alone decides but when it lies exactly on a midpoint.
// REQUIRES: |v| in the normal range of single precision.
float Round(Wide v) noexcept {
  uint64_t u = std::bit_cast<uint64_t>(v.hi);
  if ((u & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28) && v.lo != 0.0) {
    u += (v.lo > 0.0) == (v.hi > 0.0) ? 1 : static_cast<uint64_t>(-1);  // one unit towards lo
  }
  return static_cast<float>(std::bit_cast<double>(u));
}

// The only floats (of all 2^32, checked one by one) where the x86-64 C runtime's double result,
// within a unit of its last place, lies on the other side of a single-precision midpoint from
// the true value. The library gave the runtime's values there before it had its own functions;
// they are kept, one unit of the last place away from the nearest single in magnitude.
struct Kept {
  uint32_t magnitude;  // |x| by its bits
  int32_t sine, cosine, acos;  // units added to the magnitude of the correctly rounded result
};
constexpr Kept kKept[] = {
    {0x46199998u, 1, 0, 0}, {0x5F18B878u, 0, 1, 0}, {0x6115CB11u, 0, -1, 0},
    {0x328885A3u, 0, 0, -1}, {0x39826222u, 0, 0, -1},
};

float Nudged(float value, int32_t units) noexcept {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) + static_cast<uint32_t>(units));
}

// The entry of kKept for x, if any.
const Kept* KeptFor(float x) noexcept {
  const uint32_t magnitude = std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu;
  for (const Kept& k : kKept)
    if (k.magnitude == magnitude) return &k;
  return nullptr;
}

float QuietNaN(float x) noexcept { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) | 0x00400000u); }

}  // namespace

namespace trig_detail {

void SinCosExact(float x, float& s, float& c) noexcept {
  if (std::isnan(x)) {
    s = c = QuietNaN(x);
    return;
  }
  if (std::isinf(x)) {
    s = c = std::bit_cast<float>(0xFFC00000u);  // the processor's default NaN, as inf − inf gives it
    return;
  }
  if (std::fabs(x) < 0x1p-20f) {  // sin x = x (1 − x²/6) and cos x = 1 − x²/2 round to x and 1
    s = x;
    c = 1.0f;
    return;
  }
  Wide r;
  const int quadrant = Reduce(x, r);
  // Mostly the double kernel of the fast path decides, as there; next to a midpoint the series in
  // double-double does.
  const Pair near = SinCosKernel(r.hi);
  const double nearSin = near[0] + r.lo * near[1];  // sin(hi + lo) ≈ sin hi + lo cos hi
  const double nearCos = near[1] - r.lo * near[0];
  if (!NearSingleMidpoint(nearSin) && !NearSingleMidpoint(nearCos)) {
    double sine = quadrant & 1 ? nearCos : nearSin;
    double cosine = quadrant & 1 ? nearSin : nearCos;
    if (quadrant & 2) sine = -sine;
    if ((quadrant + 1) & 2) cosine = -cosine;
    if (std::signbit(x)) sine = -sine;
    s = static_cast<float>(sine);
    c = static_cast<float>(cosine);
  } else {
    Wide sr, cr;
    SinCosWide(r, sr, cr);
    Wide sine = quadrant & 1 ? cr : sr;
    Wide cosine = quadrant & 1 ? sr : cr;
    if (quadrant & 2) sine = Neg(sine);
    if ((quadrant + 1) & 2) cosine = Neg(cosine);
    if (std::signbit(x)) sine = Neg(sine);
    s = Round(sine);
    c = Round(cosine);
  }
  if (const Kept* k = KeptFor(x)) {
    s = Nudged(s, k->sine);
    c = Nudged(c, k->cosine);
  }
}

}  // namespace trig_detail

float AcosSingle(float x) noexcept {
  if (std::isnan(x)) return QuietNaN(x);
  if (!(std::fabs(x) <= 1.0f)) return std::bit_cast<float>(0x7FC00000u);
  if (x == 1.0f) return 0.0f;
  if (x == -1.0f) return static_cast<float>(kHalfPi.hi * 2.0);
  // Any runtime's acos is within a unit or two of the last place, far inside the midpoint margin:
  // away from a midpoint its rounding to single is the same whatever runtime gave it. Next to one,
  // a Newton step on cos θ = x in double-double brings it to about 2^-90 first.
  const double start = std::acos(static_cast<double>(x));
  if (!trig_detail::NearSingleMidpoint(start)) return static_cast<float>(start);
  const int k = (start > 0x1.921fb54442d18p-1) + (start > 0x1.2d97c7f3321d2p+1);  // nearest multiple of π/2
  const Wide r = Add({start, 0.0}, Mul({-static_cast<double>(k), 0.0}, kHalfPi));
  Wide sr, cr;
  SinCosWide(r, sr, cr);
  const Wide cosine = k == 0 ? cr : k == 1 ? Neg(sr) : Neg(cr);
  const Wide sine = k == 0 ? sr : k == 1 ? cr : Neg(sr);
  const Wide residual = Add(cosine, {-static_cast<double>(x), 0.0});
  const double step = residual.hi / sine.hi;
  const float rounded = Round(Sum(start, step));
  const Kept* kept = std::signbit(x) ? nullptr : KeptFor(x);
  return kept == nullptr ? rounded : Nudged(rounded, kept->acos);
}

}  // namespace orvane3
