#include "engine/particles/Particles.h"

#include <cfloat>

#include "engine/helpers/FirstNaN.h"
#include "engine/helpers/Random.h"
#include "engine/particles/ParticleAdvance.h"
#include "engine/helpers/TrigSingle.h"

namespace orvane3 {

// The client's numbers come from a floating-point unit that computes in double and rounds to single
// only where a value is stored; that needs double arithmetic without excess precision.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace {

using particles::Single;
using particles::Truncate;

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

// A fresh uniform value in [0, 1], both ends included.
inline double Uniform() noexcept { return Rand() / 32767.0; }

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
        StartColor(s.StartColor), tipo(static_cast<uint32_t>(s.tipo)), accXSingle(s.accX), accYSingle(s.accY) {}
  double VarZ, accX, accY, spdX, spdY, alpha_factor, rnd_alpha_factor, rnd_x, rnd_y, trig_factor, RandomLife,
      size, progress_factor, life;
  int32_t StartColor;
  uint32_t tipo;
  // The accelerations as given, copied as they are: a round trip through double would make a
  // signalling NaN quiet or not as the compiler's folding decides.
  float accXSingle, accYSingle;
};

// Gives an expired record a new life; the random numbers are drawn in the order the client draws them.
// A sum or product of two settings (or of a setting and a sine of one) that can both be NaNs takes
// the first operand's as written; the random draws never are NaNs, nor are the birth and death ticks
// after truncation.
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
    P.spdX = Single(FirstNaNTimes(static_cast<double>(S), s.spdX));
    P.spdY = Single(FirstNaNTimes(static_cast<double>(C), s.spdY));
  } else {
    const float spreadX = Single(Uniform() * 2.0 * s.rnd_x - s.rnd_x);
    P.spdX = Single(FirstNaNPlus(s.spdX, static_cast<double>(spreadX)));
    const float spreadY = Single(Uniform() * 2.0 * s.rnd_y - s.rnd_y);
    P.spdY = Single(FirstNaNPlus(s.spdY, static_cast<double>(spreadY)));
  }

  const double AX = s.accX;
  const double AY = s.accY;
  const bool oscillates = (tipo & kOscillates) != 0;
  if (tipo & kAccelerationB) {
    P.accX = oscillates ? Single(FirstNaNPlus(FirstNaNTimes(static_cast<double>(S), AX), AX))
                        : Single(FirstNaNPlus(static_cast<double>(C), AX));
    P.accY = oscillates ? Single(AY - FirstNaNTimes(static_cast<double>(C), AY)) : Single(AY - S);
  } else if (tipo & kAccelerationA) {
    P.accX = oscillates ? Single(AX - FirstNaNTimes(static_cast<double>(S), AX)) : Single(AX - C);
    P.accY = oscillates ? Single(FirstNaNPlus(FirstNaNTimes(static_cast<double>(C), AY), AY))
                        : Single(FirstNaNPlus(static_cast<double>(S), AY));
  } else {
    P.accX = s.accXSingle;
    P.accY = s.accYSingle;
  }

  const double R = s.VarZ;
  if (tipo & kPositionOnEllipse) {
    P.Pos.x = Single(E.x - FirstNaNTimes(FirstNaNTimes(static_cast<double>(C), R), s.rnd_x));
    P.Pos.y = Single(FirstNaNPlus(FirstNaNTimes(FirstNaNTimes(static_cast<double>(S), R), s.rnd_y),
                                  static_cast<double>(E.y)));
  } else if (tipo & kPositionByAngle) {
    const float w = Single(FirstNaNTimes(static_cast<double>(S), R));
    const float spreadX = Single(Uniform() * 2.0 * w - w);
    P.Pos.x = Single(FirstNaNPlus(static_cast<double>(E.x), static_cast<double>(spreadX)));
    const float wy = Single(FirstNaNTimes(static_cast<double>(C), R));
    const float spreadY = Single(Uniform() * 2.0 * wy - wy);
    P.Pos.y = Single(E.y - spreadY);
  } else {
    const float w = Single(FirstNaNPlus(s.rnd_x, R));
    const float spreadX = Single(Uniform() * 2.0 * w - w);
    P.Pos.x = Single(FirstNaNPlus(static_cast<double>(E.x), static_cast<double>(spreadX)));
    const float wy = Single(FirstNaNPlus(s.rnd_y, R));
    const float spreadY = Single(Uniform() * 2.0 * wy - wy);
    P.Pos.y = Single(FirstNaNPlus(static_cast<double>(E.y), static_cast<double>(spreadY)));
  }

  const float sizeFactor = Single(kTenth + kNineTenths * Uniform());
  const float size = Single(s.size * sizeFactor);
  P.size = size < 2.0f ? 2.0f : size;

  const float alphaFactor = Single(s.alpha_factor - s.rnd_alpha_factor * Uniform());
  P.alpha_factor = alphaFactor;
  P.progress_factor = Single(FirstNaNTimes(static_cast<double>(alphaFactor), s.progress_factor));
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

  // Sums and products of two values that can both be NaNs take the first operand's as written.
  const float dt = Single(FirstNaNTimes(static_cast<double>(elapsed_time), static_cast<double>(stream.mod_timer)));
  const float ox = Single(FirstNaNPlus(static_cast<double>(stream.offset_x), static_cast<double>(offset_map->x)));
  const float oy = Single(FirstNaNPlus(static_cast<double>(stream.offset_y), static_cast<double>(offset_map->y)));
  particles::StepConstants c;
  c.dt = dt;
  c.ox = ox;
  c.oy = oy;
  c.growth = dt * 5.0;
  c.h = Single(static_cast<double>(dt) * dt * 0.5);
  c.friction = Single(FirstNaNTimes(static_cast<double>(dt), static_cast<double>(stream.fricc)));
  c.hasFriction = stream.fricc != 0.0f;
  c.grows = stream.crece != 0;
  c.scalesAlpha = stream.alpha_coseno != 1;
  c.oscillates = (static_cast<uint32_t>(stream.tipo) & kOscillates) != 0;
  c.limit = library::MPZ;
  c.start = static_cast<uint32_t>(stream.StartColor);
  c.end = static_cast<uint32_t>(stream.EndColor);
  const Emitter emitter(stream);
  const qvVECTOR2 E = *emmisor;
  int32_t counter = *CantidadAEmitir;
  int32_t n = 0;
  static const particles::WideAdvance wide = particles::ChosenWideAdvance();

  // Records go in blocks. A first pass sorts the block's records into alive and expired ones, without
  // a branch, and computes the progress of each alive one (independent divisions that the processor
  // overlaps); the alive records are then updated in order, as many as fill its vectors by the wider
  // form, and the expired ones emitted in order. Alive and unborn records lie mixed at random, so a
  // branch on the state would be mispredicted at every turn. A record's state depends only on its own
  // fields, which nothing but its own turn changes; updates draw no random numbers and emissions write
  // no vertices; so every effect happens, in the same order of vertices and random draws, as in one
  // pass over the records.
  constexpr int32_t kBlock = 64;
  int32_t alive[kBlock];
  int32_t expired[kBlock];
  float progress[kBlock];
  float sines[kBlock] = {};
  float cosines[kBlock] = {};
  const int32_t count = static_cast<int32_t>(stream.NumOfParticles) + 1;
  for (int32_t first = 0; first < count; first += kBlock) {
    const int32_t length = count - first < kBlock ? count - first : kBlock;
    Particle* block = pList + first;
    int32_t alives = 0;
    int32_t expireds = 0;
    for (int32_t j = 0; j < length; ++j) {
      const Particle& P = block[j];
      const bool isExpired = P.muere <= tick;
      const bool isAlive = !isExpired & (P.nace < tick);
      // The two differences in 32-bit integers, the quotient rounded to single. A record that is not
      // alive divides by 1, so that no division by 0 ever raises its flag, and its slot is reused.
      const int32_t span = isAlive ? Difference(P.muere, P.nace) : 1;
      progress[alives] = Single(static_cast<double>(Difference(tick, P.nace)) / span);
      alive[alives] = j;
      expired[expireds] = j;
      alives += isAlive;
      expireds += isExpired;
    }
    if (c.oscillates) {
      for (int32_t a = 0; a < alives; ++a) SinCosSingle(Single(2.0 * kPi * progress[a]), sines[a], cosines[a]);
    }
    int32_t a = 0;
    if (wide.advance != nullptr) {
      a = alives - alives % wide.width;
      n = wide.advance(block, alive, a, progress, sines, cosines, c, vList, n);
    }
    for (; a < alives; ++a) particles::Advance(block[alive[a]], progress[a], sines[a], cosines[a], c, vList, n);
    for (int32_t e = 0; e < expireds; ++e) {
      if (counter > 0) --counter;
      if (counter != 0) Emit(block[expired[e]], first + expired[e], emitter, E, tick);
    }
  }

  *CantidadAEmitir = counter;
  const auto written = static_cast<int16_t>(n);
  return written == 0 && counter == 0 ? -1 : written;
}

}  // extern "C"

}  // namespace orvane3
