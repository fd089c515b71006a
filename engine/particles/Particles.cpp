#include "engine/particles/Particles.h"

#include <cfloat>

#include "engine/core/Random.h"
#include "engine/particles/TrigSingle.h"

namespace orvane3 {

// The client's numbers come from a floating-point unit that computes in double and rounds to single
// only where a value is stored; that needs double arithmetic without excess precision.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace {

namespace library {
// The largest particle size, library-wide; set only by Init_Particles.
float MPZ = 0.0f;
}  // namespace library

constexpr uint32_t kOscillates = 0x0002;
constexpr uint32_t kSpeedByAngle = 0x0004;
constexpr uint32_t kAccelerationA = 0x0100;
constexpr uint32_t kAccelerationB = 0x0200;
constexpr uint32_t kPositionByAngle = 0x2000;
constexpr uint32_t kPositionOnEllipse = 0x4000;

constexpr double kPi = 3.14159274f;
constexpr double kTenth = 0.1f;
constexpr double kNineTenths = 1.0 - kTenth;

inline float Single(double x) noexcept { return static_cast<float>(x); }

// A fresh uniform value in [0, 1], both ends included.
inline double Uniform() noexcept { return Rand() / 32767.0; }

// Truncation toward zero. A value outside the 32-bit range (or not a number) gives INT32_MIN, the
// "integer indefinite" of the client's hardware converters, instead of undefined behaviour.
inline int32_t Truncate(double x) noexcept {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// b − a in wrapping 32-bit arithmetic, as the client computes tick differences.
inline int32_t Difference(int32_t b, int32_t a) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}

// The fields of the emitter description that a step reads, widened once.
struct Emitter {
  explicit Emitter(const ParticleStream& s) noexcept
      : VarZ(s.VarZ), accX(s.accX), accY(s.accY), spdX(s.spdX), spdY(s.spdY), alpha_factor(s.alpha_factor),
        rnd_alpha_factor(s.rnd_alpha_factor), rnd_x(s.rnd_x), rnd_y(s.rnd_y), trig_factor(s.trig_factor),
        RandomLife(s.RandomLife), size(s.size), progress_factor(s.progress_factor), life(s.life),
        StartColor(s.StartColor), tipo(static_cast<uint32_t>(s.tipo)) {}
  double VarZ, accX, accY, spdX, spdY, alpha_factor, rnd_alpha_factor, rnd_x, rnd_y, trig_factor, RandomLife,
      size, progress_factor, life;
  int32_t StartColor;
  uint32_t tipo;
};

// Gives an expired record a new life; the random numbers are drawn in the order the client draws them.
void Emit(Particle& P, int32_t k, const Emitter& s, qvVECTOR2 E, int32_t tick) noexcept {
  const float birthDelay = Single(s.RandomLife * Uniform());
  P.nace = Truncate(tick + s.life * birthDelay);
  const float lifeSpread = Single(s.RandomLife * Uniform());
  P.muere = Truncate(P.nace + s.life * (lifeSpread + 1.0));

  const uint32_t tipo = s.tipo;
  float S = 0.0f;
  float C = 0.0f;
  if (tipo & (kSpeedByAngle | kAccelerationA | kAccelerationB | kPositionByAngle | kPositionOnEllipse)) {
    SinCosSingle(Single(k * s.trig_factor), S, C);
  }

  if (tipo & kSpeedByAngle) {
    P.spdX = Single(S * s.spdX);
    P.spdY = Single(C * s.spdY);
  } else {
    const float spreadX = Single(Uniform() * 2.0 * s.rnd_x - s.rnd_x);
    P.spdX = Single(s.spdX + spreadX);
    const float spreadY = Single(Uniform() * 2.0 * s.rnd_y - s.rnd_y);
    P.spdY = Single(s.spdY + spreadY);
  }

  const double AX = s.accX;
  const double AY = s.accY;
  const bool oscillates = (tipo & kOscillates) != 0;
  if (tipo & kAccelerationB) {
    P.accX = oscillates ? Single(S * AX + AX) : Single(C + AX);
    P.accY = oscillates ? Single(AY - C * AY) : Single(AY - S);
  } else if (tipo & kAccelerationA) {
    P.accX = oscillates ? Single(AX - S * AX) : Single(AX - C);
    P.accY = oscillates ? Single(C * AY + AY) : Single(S + AY);
  } else {
    P.accX = Single(AX);
    P.accY = Single(AY);
  }

  const double R = s.VarZ;
  if (tipo & kPositionOnEllipse) {
    P.Pos.x = Single(E.x - C * R * s.rnd_x);
    P.Pos.y = Single(S * R * s.rnd_y + E.y);
  } else if (tipo & kPositionByAngle) {
    const float w = Single(S * R);
    const float spreadX = Single(Uniform() * 2.0 * w - w);
    P.Pos.x = Single(E.x + spreadX);
    const float wy = Single(C * R);
    const float spreadY = Single(Uniform() * 2.0 * wy - wy);
    P.Pos.y = Single(E.y - spreadY);
  } else {
    const float w = Single(s.rnd_x + R);
    const float spreadX = Single(Uniform() * 2.0 * w - w);
    P.Pos.x = Single(E.x + spreadX);
    const float wy = Single(s.rnd_y + R);
    const float spreadY = Single(Uniform() * 2.0 * wy - wy);
    P.Pos.y = Single(E.y + spreadY);
  }

  const float sizeFactor = Single(kTenth + kNineTenths * Uniform());
  const float size = Single(s.size * sizeFactor);
  P.size = size < 2.0f ? 2.0f : size;

  const float alphaFactor = Single(s.alpha_factor - s.rnd_alpha_factor * Uniform());
  P.alpha_factor = alphaFactor;
  P.progress_factor = Single(alphaFactor * s.progress_factor);
  P.color = s.StartColor;
}

}  // namespace

extern "C" {

void PLATFORM_STDCALL Init_Particles(float MPZ) noexcept { library::MPZ = MPZ; }

int32_t PLATFORM_STDCALL Update_Particles(Particle* pList, PARTVERTEX* vList, float elapsed_time, const qvVECTOR2* emmisor,
                         const ParticleStream* Strea, const qvVECTOR2* offset_map, int32_t* CantidadAEmitir,
                         int32_t tick) noexcept {
  const ParticleStream& stream = *Strea;
  if (stream.NumOfParticles < 0) return *CantidadAEmitir == 0 ? -1 : 0;

  const float dt = Single(static_cast<double>(elapsed_time) * stream.mod_timer);
  const float ox = Single(static_cast<double>(stream.offset_x) + offset_map->x);
  const float oy = Single(static_cast<double>(stream.offset_y) + offset_map->y);
  // Per-particle terms that depend only on the step.
  const double growth = dt * 5.0;
  const double h = Single(static_cast<double>(dt) * dt * 0.5);
  const float friction = Single(static_cast<double>(dt) * stream.fricc);
  const bool hasFriction = stream.fricc != 0.0f;
  const bool grows = stream.crece != 0;
  const bool scalesAlpha = stream.alpha_coseno != 1;
  const bool oscillates = (static_cast<uint32_t>(stream.tipo) & kOscillates) != 0;
  const float limit = library::MPZ;
  const uint32_t start = static_cast<uint32_t>(stream.StartColor);
  const uint32_t end = static_cast<uint32_t>(stream.EndColor);
  const Emitter emitter(stream);
  const qvVECTOR2 E = *emmisor;
  int32_t counter = *CantidadAEmitir;
  int32_t n = 0;

  // One step of alive record P at progress p, with the oscillation's sin(2πp) and cos(2πp).
  auto advance = [&](Particle& P, float p, float sine, float cosine) {
    P.progress = p;

    float size = P.size;
    if (grows) size = Single(size + growth);
    if (limit < size) size = limit;
    P.size = size;

    double a = -4.0 * (p - 1.0) * p;
    if (scalesAlpha) a *= P.alpha_factor;
    if (a > 1.0) {
      a = 1.0;
    } else if (a < 0.0) {
      a = 0.0;
    }
    const float alpha = Single(a);
    P.alpha = alpha;

    float accX = P.accX;
    float accY = P.accY;
    if (oscillates) {
      accX = Single(accX + static_cast<double>(sine));
      accY = Single(accY + static_cast<double>(cosine));
      P.accX = accX;
      P.accY = accY;
    }

    float sx = Single(P.spdX + static_cast<double>(accX) * dt);
    float sy = Single(P.spdY + static_cast<double>(accY) * dt);
    const float x = Single(static_cast<double>(accX) * h + static_cast<double>(sx) * dt + P.Pos.x);
    const float y = Single(h * accY + static_cast<double>(sy) * dt + P.Pos.y);
    P.Pos.x = x;
    P.Pos.y = y;

    if (hasFriction) {
      // Friction slows a speed down to 0 and never turns it round.
      if (sx > 0.0f) {
        const double slowed = static_cast<double>(sx) - friction;
        sx = slowed < 0.0 ? 0.0f : Single(slowed);
      } else if (sx < 0.0f) {
        const double slowed = static_cast<double>(sx) + friction;
        sx = slowed > 0.0 ? 0.0f : Single(slowed);
      }
      if (sy > 0.0f) {
        const double slowed = static_cast<double>(sy) - friction;
        sy = slowed < 0.0 ? 0.0f : Single(slowed);
      } else if (sy < 0.0f) {
        const double slowed = static_cast<double>(sy) + friction;
        sy = slowed > 0.0 ? 0.0f : Single(slowed);
      }
    }
    P.spdX = sx;
    P.spdY = sy;

    const uint32_t b = static_cast<uint32_t>(Truncate(p * 255.0)) & 0xFFu;
    const uint32_t rest = 255u - b;
    uint32_t color = (static_cast<uint32_t>(Truncate(255.0 * alpha)) & 0xFFu) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t mixed = ((end >> shift) & 0xFFu) * b + ((start >> shift) & 0xFFu) * rest;
      color |= (mixed >> 8) << shift;
    }

    PARTVERTEX& out = vList[n];
    out.v.x = Single(static_cast<double>(ox) + x);
    out.v.y = Single(static_cast<double>(y) + oy);
    out.v.z = 0.0f;
    out.Tamanio = size;
    out.color = static_cast<int32_t>(color);
    if (out.v.x > -size && out.v.y > -size) ++n;
  };

  // Records go in blocks: a first pass computes the progress (and the oscillation's sine and cosine)
  // of every alive record of the block, computations independent of each other that the processor
  // overlaps; the second pass handles the records in order. A record's state depends only on its own
  // fields, which nothing but its own turn in the second pass changes, so every effect happens as in a
  // single pass.
  constexpr int32_t kBlock = 32;
  float progress[kBlock];
  float sines[kBlock] = {};
  float cosines[kBlock] = {};
  const int32_t count = static_cast<int32_t>(stream.NumOfParticles) + 1;
  for (int32_t first = 0; first < count; first += kBlock) {
    const int32_t length = count - first < kBlock ? count - first : kBlock;
    Particle* block = pList + first;
    for (int32_t j = 0; j < length; ++j) {
      const Particle& P = block[j];
      if (P.muere <= tick || P.nace >= tick) continue;
      // The two differences in 32-bit integers, the quotient rounded to single.
      const float p = Single(static_cast<double>(Difference(tick, P.nace)) / Difference(P.muere, P.nace));
      progress[j] = p;
      if (oscillates) SinCosSingle(Single(2.0 * kPi * p), sines[j], cosines[j]);
    }
    for (int32_t j = 0; j < length; ++j) {
      Particle& P = block[j];
      if (P.muere <= tick) {
        if (counter > 0) --counter;
        if (counter != 0) Emit(P, first + j, emitter, E, tick);
      } else if (P.nace < tick) {
        advance(P, progress[j], sines[j], cosines[j]);
      }
    }
  }

  *CantidadAEmitir = counter;
  const auto written = static_cast<int16_t>(n);
  return written == 0 && counter == 0 ? -1 : written;
}

}  // extern "C"

}  // namespace orvane3
