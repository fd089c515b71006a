// The update of one alive particle, shared by the scalar step and its wider forms, which must give
// the same bits: the client's floating-point unit computes in double and rounds to single only where
// a value is stored. Every sum or product whose two operands can both be NaNs takes the first
// operand's as written (FirstNaN.h); the wider forms follow the same rule.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/helpers/FirstNaN.h"
#include "engine/helpers/Records.h"

namespace orvane3::particles {

inline float Single(double x) noexcept { return static_cast<float>(x); }

// Truncation toward zero. A value outside the 32-bit range (or not a number) gives INT32_MIN, the
// "integer indefinite" of the client's hardware converters, instead of undefined behaviour.
inline int32_t Truncate(double x) noexcept {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// Friction applied to speed v: slowed by f towards 0, never past it (0 then, as +0.0). The same value
// as testing v > 0 and v < 0 in turn, with the sign of v applied afterwards instead of branched on: the
// speeds of an effect point every way, so that branch would be mispredicted half of the time.
inline float Slowed(float v, float f) noexcept {
  if (!(v > 0.0f || v < 0.0f)) return v;  // 0 and NaN stay
  const double slowed = static_cast<double>(std::fabs(v)) - f;
  if (slowed > 0.0) return std::copysign(Single(slowed), v);
  if (slowed <= 0.0) return 0.0f;
  return Single(slowed);  // NaN from the friction itself, exactly as v - f or v + f gives it
}

// What one call's updates share: the step and the emitter's settings.
struct StepConstants {
  float dt, ox, oy, friction, limit;
  double growth, h;  // dt × 5 (exact), and dt² / 2 rounded to single
  bool hasFriction, grows, scalesAlpha, oscillates;
  uint32_t start, end;  // colours at birth and death
};

// One step of alive record P at progress p, with the oscillation's sin(2πp) and cos(2πp); its vertex
// goes to vList[n], and n counts it when it is visible.
inline void Advance(Particle& P, float p, float sine, float cosine, const StepConstants& c, PARTVERTEX* vList,
                    int32_t& n) noexcept {
  P.progress = p;

  float size = P.size;
  if (c.grows) size = Single(FirstNaNPlus(static_cast<double>(size), c.growth));
  if (c.limit < size) size = c.limit;
  P.size = size;

  double a = -4.0 * (p - 1.0) * p;
  if (c.scalesAlpha) a *= P.alpha_factor;
  if (a > 1.0) {
    a = 1.0;
  } else if (a < 0.0) {
    a = 0.0;
  }
  const float alpha = Single(a);
  P.alpha = alpha;

  float accX = P.accX;
  float accY = P.accY;
  if (c.oscillates) {
    accX = Single(accX + static_cast<double>(sine));
    accY = Single(accY + static_cast<double>(cosine));
    P.accX = accX;
    P.accY = accY;
  }

  const double dt = c.dt;
  // The progress, and with it the oscillation, is never a NaN; the fields and the step may be.
  const double ax = accX, ay = accY;
  float sx = Single(FirstNaNPlus(static_cast<double>(P.spdX), FirstNaNTimes(ax, dt)));
  float sy = Single(FirstNaNPlus(static_cast<double>(P.spdY), FirstNaNTimes(ay, dt)));
  const float x = Single(FirstNaNPlus(FirstNaNPlus(FirstNaNTimes(ax, c.h), FirstNaNTimes(static_cast<double>(sx), dt)),
                                      static_cast<double>(P.Pos.x)));
  const float y = Single(FirstNaNPlus(FirstNaNPlus(FirstNaNTimes(c.h, ay), FirstNaNTimes(static_cast<double>(sy), dt)),
                                      static_cast<double>(P.Pos.y)));
  P.Pos.x = x;
  P.Pos.y = y;

  if (c.hasFriction) {
    sx = Slowed(sx, c.friction);
    sy = Slowed(sy, c.friction);
  }
  P.spdX = sx;
  P.spdY = sy;

  const uint32_t b = static_cast<uint32_t>(Truncate(p * 255.0)) & 0xFFu;
  const uint32_t rest = 255u - b;
  uint32_t color = (static_cast<uint32_t>(Truncate(255.0 * alpha)) & 0xFFu) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t mixed = ((c.end >> shift) & 0xFFu) * b + ((c.start >> shift) & 0xFFu) * rest;
    color |= (mixed >> 8) << shift;
  }

  PARTVERTEX& out = vList[n];
  out.v.x = Single(FirstNaNPlus(static_cast<double>(c.ox), static_cast<double>(x)));
  out.v.y = Single(FirstNaNPlus(static_cast<double>(y), static_cast<double>(c.oy)));
  out.v.z = 0.0f;
  out.Tamanio = size;
  out.color = static_cast<int32_t>(color);
  // Counted without a branch: whether a vertex stays is as good as random to the processor.
  n += (out.v.x > -size) & (out.v.y > -size);
}

// A wider form of the updates: advances the records block[alive[i]] for i < count, in that order, with
// progress[i], sines[i] and cosines[i] (read only when oscillating), the vertices from vList[n] on, and
// returns the new n. REQUIRES: count is a multiple of its width; the indices differ.
using AdvanceMany = int32_t (*)(Particle* block, const int32_t* alive, int32_t count, const float* progress,
                                const float* sines, const float* cosines, const StepConstants& c,
                                PARTVERTEX* vList, int32_t n);

struct WideAdvance {
  AdvanceMany advance;  // nullptr when this build or processor has no wider form
  int32_t width;
};

// The wider form this processor runs, chosen once.
WideAdvance ChosenWideAdvance() noexcept;

}  // namespace orvane3::particles
