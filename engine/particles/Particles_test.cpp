/*
 * Checks the particle step first with small effects whose results can be worked by hand, then with
 * random ones. The hand-worked tests build an Effect, place records with Alive, call Step at a
 * chosen tick and read back records, vertices and counter. The random tests run the same input
 * through two implementations and compare raw bytes: the library against the plain transcription,
 * and the wide update against the scalar one. The random generator and the size limit are shared
 * by the whole library, so the fixture sets both before each of its tests and resets them
 * afterwards.
 */
#include "engine/particles/Particles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/helpers/Random.h"
#include "engine/particles/ParticleAdvance.h"
#include "testing/StraightforwardParticles.h"

namespace orvane3 {
namespace {

// Fills vertex fields before a step. A field that still holds it was not written, so no test may
// place a particle where its vertex would get this value.
constexpr float kSentinel = -12345.5f;

// An effect whose particles stand still (dt = 0 unless a test sets elapsed time) with nothing random.
struct Effect {
  // Takes the last index, not the count: Effect(4) has five records. There is one vertex more than
  // records, so a slot past the last possible vertex can be checked too, and Effect(-1) still has
  // a vertex to look at.
  explicit Effect(int16_t last) : particles(last + 1), vertices(last + 2) {
    stream.NumOfParticles = last;
    stream.mod_timer = 1.0f;
    stream.life = 100;
    stream.size = 10.0f;
    for (PARTVERTEX& v : vertices) v = PARTVERTEX{{kSentinel, kSentinel, kSentinel}, kSentinel, kSentinel, 7,
                                                  kSentinel, kSentinel};
  }
  // With elapsed left at 0 the step has dt = 0, so particles are drawn where the test put them,
  // whatever their speed.
  int32_t Step(int32_t tick, float elapsed = 0.0f) {
    return Update_Particles(particles.data(), vertices.data(), elapsed, &emitter, &stream, &offset, &counter, tick);
  }
  ParticleStream stream{};
  std::vector<Particle> particles;
  std::vector<PARTVERTEX> vertices;
  qvVECTOR2 emitter{0.0f, 0.0f};
  qvVECTOR2 offset{0.0f, 0.0f};
  int32_t counter = -1;
};

// With the default life of 0 to 100 the tick reads as a percentage: tick 25 is progress 0.25. An
// alpha_factor of 1 leaves the opacity curve unscaled, and all fields not named here are zero.
Particle Alive(float x, float y, float size, int32_t nace = 0, int32_t muere = 100) {
  Particle p{};
  p.Pos = {x, y, 0.0f};
  p.size = size;
  p.alpha_factor = 1.0f;
  p.nace = nace;
  p.muere = muere;
  return p;
}

// Compares bytes rather than values, so 0.0 and −0.0 differ, while two NaNs with the same bits are
// equal.
bool SameBytes(const Particle& a, const Particle& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Makes a float from its bit pattern, which allows a choice of NaN sign and payload.
float Bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// "" when both arrays hold the same bytes, otherwise the record and byte offset of the first difference.
template <typename T>
std::string FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  // The length comes from `a` alone, so `b` must hold at least as many records. Comparing bytes
  // also covers NaNs, which would never be equal as floats.
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  for (size_t i = 0; i < a.size() * sizeof(T); ++i)
    if (x[i] != y[i]) return "record " + std::to_string(i / sizeof(T)) + ", offset " + std::to_string(i % sizeof(T));
  return "";
}

// The limit of 1000 is far above the sizes used here, so clamping shows only in tests that set a
// lower one. TearDown puts back the limit of 0 that holds before any call to Init_Particles.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedRand(1);
    Init_Particles(1000.0f);
  }
  void TearDown() override {
    SeedRand(1);
    Init_Particles(0.0f);
  }
};

TEST_F(ParticlesTest, EmissionCounter) {
  struct Case {
    int32_t counter, counterAfter;
    bool emitted[5];
    int32_t result;
  };
  // A positive counter is lowered first and the record is emitted only if something is left. From
  // 3, the first record leaves 2 and the second leaves 1, both emitted; the third leaves 0 and is
  // not. So 1 emits nothing, yet still drops to 0. The result is −1 wherever the counter ends at
  // 0, since nothing is drawn.
  const Case cases[] = {
      {3, 0, {true, true, false, false, false}, -1},
      {-1, -1, {true, true, true, true, true}, 0},
      {0, 0, {false, false, false, false, false}, -1},
      {1, 0, {false, false, false, false, false}, -1},
      {9, 4, {true, true, true, true, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    Effect fx(4);
    for (Particle& p : fx.particles) {
      // An emitted record gets a birth of tick 10 or later, so its bytes must differ from this
      // −20. That makes SameBytes a reliable sign of whether it was emitted.
      p.nace = -20;
      p.muere = 10;  // expired at tick 10
      p.progress = 0.25f;
      p.alpha = 0.5f;
      p.Pos.z = 3.0f;
      p.viva = 1;
      p.j = 2;
      p.i = 3;
    }
    const std::vector<Particle> before = fx.particles;
    fx.counter = c.counter;
    EXPECT_EQ(fx.Step(10), c.result);
    EXPECT_EQ(fx.counter, c.counterAfter);
    for (int k = 0; k < 5; ++k) {
      const Particle& p = fx.particles[k];
      EXPECT_EQ(!SameBytes(p, before[k]), c.emitted[k]) << k;
      if (c.emitted[k]) {
        EXPECT_GE(p.nace, 10);
        EXPECT_GT(p.muere, p.nace);
      }
      // Emission leaves these to the client.
      EXPECT_EQ(p.progress, 0.25f);
      EXPECT_EQ(p.alpha, 0.5f);
      EXPECT_EQ(p.Pos.z, 3.0f);
      EXPECT_EQ(p.viva, 1);
      EXPECT_EQ(p.j, 2);
      EXPECT_EQ(p.i, 3);
    }
    // Nothing is drawn in the call that emits.
    EXPECT_EQ(fx.vertices[0].v.x, kSentinel);
  }
}

TEST_F(ParticlesTest, NoRecordsTouchesNothing) {
  for (int32_t counter : {5, -1, 0}) {
    // The record array starts empty here, so one expired record is put in by hand. It would be
    // emitted if the step treated a last index of −1 as holding a record.
    Effect fx(-1);
    Particle untouched = Alive(1.0f, 1.0f, 4.0f, 0, 1);  // expired at tick 50
    fx.particles.assign(1, untouched);
    fx.counter = counter;
    EXPECT_EQ(fx.Step(50), counter == 0 ? -1 : 0);
    EXPECT_EQ(fx.counter, counter);
    EXPECT_TRUE(SameBytes(fx.particles[0], untouched));
    EXPECT_EQ(fx.vertices[0].v.x, kSentinel);
    // 41 is the first number after SeedRand(1), so a draw inside the step would have used it up.
    // The seed is set again below because this check draws it too.
    EXPECT_EQ(Rand(), 41) << "no random number drawn";
    SeedRand(1);
  }
}

TEST_F(ParticlesTest, LastIndexZeroProcessesOneRecord) {
  // A last index of 0 still means one record. The result is 0 and not −1 because the counter stays
  // at −1.
  Effect fx(0);
  fx.particles.push_back(Particle{});  // a second, expired record beyond the last index
  EXPECT_EQ(fx.Step(100), 0);
  EXPECT_GE(fx.particles[0].nace, 100);
  EXPECT_TRUE(SameBytes(fx.particles[1], Particle{}));
}

TEST_F(ParticlesTest, ZeroedArrayIsEmittedWithUnlimitedCounter) {
  // A zeroed record has its death at tick 0, so at tick 100 it counts as expired. A client can
  // therefore start an effect from cleared memory.
  Effect fx(7);
  fx.stream.RandomLife = 2.5f;
  EXPECT_EQ(fx.Step(100), 0);
  EXPECT_EQ(fx.counter, -1);
  for (const Particle& p : fx.particles) EXPECT_GE(p.nace, 100);
  EXPECT_EQ(fx.vertices[0].v.x, kSentinel);
}

TEST_F(ParticlesTest, RandomDrawsPerEmission) {
  struct Case {
    int32_t tipo;
    int draws;
  };
  // birth, death, [speed x, y], [position x, y], size, opacity scale.
  const Case cases[] = {{0x0000, 8}, {0x0004, 6}, {0x4000, 6}, {0x6000, 6}, {0x4004, 4},
                        {0x2000, 8}, {0x0302, 8}, {0x2004, 6}, {0x0100, 8}, {0x7F06, 4}};
  std::vector<int32_t> sequence;
  SeedRand(777);
  // Seeding again with 777 replays this sequence, so after a step with n draws the next number
  // must be sequence[n].
  for (int i = 0; i < 12; ++i) sequence.push_back(Rand());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    Effect fx(0);
    fx.stream.tipo = c.tipo;
    SeedRand(777);
    fx.Step(5);
    EXPECT_EQ(Rand(), sequence[c.draws]);
  }
}

// At angle 0 (record 0) the sine is 0 and the cosine 1, so every mode has a value worked by hand.
TEST_F(ParticlesTest, EmissionModesAtAngleZero) {
  struct Case {
    int32_t tipo;
    float spdX, spdY, accX, accY, x, y;
  };
  // Base speed (7, 11), acceleration (3, 5), emitter (100, 200), radius 2, spread (1.5, 4).
  const Case cases[] = {
      {0x0000, 7.0f, 11.0f, 3.0f, 5.0f, 100.0f, 200.0f},   // spreads 0: nothing random shows
      {0x4204, 0.0f, 11.0f, 4.0f, 5.0f, 97.0f, 200.0f},    // speed by angle, mode B, ellipse
      {0x4306, 0.0f, 11.0f, 3.0f, 0.0f, 97.0f, 200.0f},    // mode B wins, oscillating variant
      {0x4104, 0.0f, 11.0f, 2.0f, 5.0f, 97.0f, 200.0f},    // mode A
      {0x4106, 0.0f, 11.0f, 3.0f, 10.0f, 97.0f, 200.0f},   // mode A, oscillating variant
      {0x6004, 0.0f, 11.0f, 3.0f, 5.0f, 97.0f, 200.0f},    // the ellipse wins over the angle spread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    Effect fx(0);
    fx.stream.tipo = c.tipo;
    fx.stream.spdX = 7.0f;
    fx.stream.spdY = 11.0f;
    fx.stream.accX = 3.0f;
    fx.stream.accY = 5.0f;
    fx.stream.trig_factor = 0.5f;
    // Without the ellipse the position spread is random, so it is set to 0 for that case to keep
    // the expected position exact.
    const bool spread = (c.tipo & 0x4000) != 0;
    fx.stream.VarZ = spread ? 2.0f : 0.0f;
    fx.stream.rnd_x = spread ? 1.5f : 0.0f;
    fx.stream.rnd_y = spread ? 4.0f : 0.0f;
    fx.stream.size = 0.0f;
    fx.stream.alpha_factor = 0.75f;
    fx.stream.progress_factor = 2.0f;
    fx.stream.StartColor = 0x12345678;
    fx.emitter = {100.0f, 200.0f};
    fx.Step(10);
    const Particle& p = fx.particles[0];
    EXPECT_EQ(p.nace, 10);
    // Birth tick 10 plus life 100; RandomLife is 0, so nothing random is added.
    EXPECT_EQ(p.muere, 110);
    EXPECT_EQ(p.spdX, c.spdX);
    EXPECT_EQ(p.spdY, c.spdY);
    EXPECT_EQ(p.accX, c.accX);
    EXPECT_EQ(p.accY, c.accY);
    EXPECT_EQ(p.Pos.x, c.x);
    EXPECT_EQ(p.Pos.y, c.y);
    // The stream asks for size 0, which emission raises to its minimum of 2.
    EXPECT_EQ(p.size, 2.0f);
    EXPECT_EQ(p.alpha_factor, 0.75f);
    // The stream's progress_factor times its alpha_factor: 2 × 0.75.
    EXPECT_EQ(p.progress_factor, 1.5f);
    EXPECT_EQ(p.color, 0x12345678);
  }
}

// The speed is updated before the position: x gets 1 + 2 × 1 = 3 and then moves by it. Moving with
// the old speed would end at 12 instead of 14, and y at 10 instead of 8.
TEST_F(ParticlesTest, MotionUsesTheNewSpeed) {
  Effect fx(0);
  fx.stream.mod_timer = 2.0f;  // dt = 0.5 × 2 = 1
  fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  fx.particles[0].accX = 2.0f;
  fx.particles[0].accY = -2.0f;
  fx.particles[0].spdX = 1.0f;
  fx.particles[0].spdY = 1.0f;
  fx.Step(50, 0.5f);
  const Particle& p = fx.particles[0];
  EXPECT_EQ(p.spdX, 3.0f);
  EXPECT_EQ(p.spdY, -1.0f);
  EXPECT_EQ(p.Pos.x, 14.0f);  // 2 × 0.5 + 3 × 1 + 10
  EXPECT_EQ(p.Pos.y, 8.0f);   // 0.5 × −2 + −1 × 1 + 10
  EXPECT_EQ(p.progress, 0.5f);
}

// The minimum of 2 belongs to emission alone. An alive particle can still become smaller, since
// each update clamps it to the limit of Init_Particles.
TEST_F(ParticlesTest, SmallEmissionSizeBecomesTwo) {
  Effect fx(3);
  fx.stream.size = 1.5f;
  fx.Step(1);
  for (const Particle& p : fx.particles) EXPECT_EQ(p.size, 2.0f);
}

TEST_F(ParticlesTest, OpacityCurve) {
  struct Case {
    int32_t tick;
    float alpha;
    int byte3;
  };
  // Opacity follows −4 × (p − 1) × p: 1 at p = 0.5 and 0.75 at p = 0.25 and p = 0.75. The vertex
  // byte is truncated, not rounded: 0.75 × 255 = 191.25 gives 191.
  const Case cases[] = {{50, 1.0f, 255}, {25, 0.75f, 191}, {75, 0.75f, 191}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    Effect fx(0);
    fx.stream.alpha_coseno = 1;
    fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
    fx.particles[0].alpha_factor = 0.1f;  // ignored by the pure curve
    EXPECT_EQ(fx.Step(c.tick), 1);
    EXPECT_EQ(fx.particles[0].alpha, c.alpha);
    EXPECT_EQ(static_cast<uint32_t>(fx.vertices[0].color) >> 24, static_cast<uint32_t>(c.byte3));
  }
}

// The curve gives 0.75 at tick 25, so a factor of 3 reaches 2.25 and is clamped to 1, and −1 is
// clamped to 0. At tick 50 the curve is 1 and the factor 0.5 shows unchanged. Opacity is computed
// afresh each step, so one particle serves for all three.
TEST_F(ParticlesTest, OpacityScaledAndClamped) {
  Effect fx(0);
  fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  fx.particles[0].alpha_factor = 3.0f;
  fx.Step(25);
  EXPECT_EQ(fx.particles[0].alpha, 1.0f);
  fx.particles[0].alpha_factor = -1.0f;
  fx.Step(25);
  EXPECT_EQ(fx.particles[0].alpha, 0.0f);
  fx.particles[0].alpha_factor = 0.5f;
  fx.Step(50);
  EXPECT_EQ(fx.particles[0].alpha, 0.5f);
}

TEST_F(ParticlesTest, ColourInterpolation) {
  Effect fx(0);
  fx.stream.StartColor = static_cast<int32_t>(0x11FF0000u);  // bytes 0, 0, 255
  fx.stream.EndColor = 0x220000FF;                            // bytes 255, 0, 0
  fx.stream.alpha_coseno = 1;
  fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  EXPECT_EQ(fx.Step(50), 1);
  // The weight of the end colour is 0.5 × 255 truncated to 127, which leaves 128 for the start.
  // The low byte is 255 × 127 / 256 = 126 and the third is 255 × 128 / 256 = 127. The top byte is
  // the opacity; 0x11 and 0x22 from the two colours are not used.
  EXPECT_EQ(static_cast<uint32_t>(fx.vertices[0].color), 0xFF7F007Eu);  // 126, 0, 127, alpha 255
}

TEST_F(ParticlesTest, VertexFieldsAndOffsets) {
  Effect fx(0);
  fx.stream.offset_x = 3.0f;
  fx.stream.offset_y = -2.0f;
  fx.offset = {100.0f, 200.0f};
  fx.particles[0] = Alive(10.0f, 20.0f, 4.0f);
  EXPECT_EQ(fx.Step(50), 1);
  const PARTVERTEX& v = fx.vertices[0];
  // Position, stream offset and map offset are added: 10 + 3 + 100, and below 20 − 2 + 200. The
  // fields rhw, tu and tv are not written, so the client's values stay.
  EXPECT_EQ(v.v.x, 113.0f);
  EXPECT_EQ(v.v.y, 218.0f);
  EXPECT_EQ(v.v.z, 0.0f);
  EXPECT_EQ(v.Tamanio, 4.0f);
  EXPECT_EQ(v.rhw, kSentinel);
  EXPECT_EQ(v.tu, kSentinel);
  EXPECT_EQ(v.tv, kSentinel);
}

TEST_F(ParticlesTest, VisibilityIsStrictlyAboveMinusSize) {
  struct Case {
    float x, y;
    bool counted;
  };
  // At size 4 a coordinate of exactly −4 is already hidden and −3.99 is not. Both coordinates must
  // pass.
  const Case cases[] = {{-4.0f, 5.0f, false}, {5.0f, -4.0f, false}, {-3.99f, -3.99f, true}, {-9.0f, 500.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Effect fx(1);
    fx.particles[0] = Alive(c.x, c.y, 4.0f);
    fx.particles[1] = Alive(7.0f, 8.0f, 4.0f);
    EXPECT_EQ(fx.Step(50), c.counted ? 2 : 1);
    // A hidden particle does not advance the write position, so the visible one after it takes
    // slot 0 and the vertices stay packed.
    const PARTVERTEX& next = fx.vertices[c.counted ? 1 : 0];
    EXPECT_EQ(next.v.x, 7.0f);
    EXPECT_EQ(next.v.y, 8.0f);
    EXPECT_EQ(fx.vertices[c.counted ? 2 : 1].v.x, kSentinel);
  }
}

TEST_F(ParticlesTest, SizeLimitAppliesToEveryAliveParticle) {
  Init_Particles(6.0f);
  Effect fx(1);
  fx.stream.crece = 0;
  fx.particles[0] = Alive(10.0f, 10.0f, 20.0f);
  fx.particles[1] = Alive(10.0f, 10.0f, 5.0f);
  EXPECT_EQ(fx.Step(50, 0.25f), 2);
  EXPECT_EQ(fx.particles[0].size, 6.0f);
  EXPECT_EQ(fx.particles[1].size, 5.0f);
  // The smaller particle goes from 5 to 5 + 0.1 × 5 = 5.5. The next step would take it to 10.5,
  // and the limit holds it at 6.
  fx.stream.crece = 1;  // grows by dt × 5 up to the limit
  fx.Step(51, 0.1f);
  EXPECT_EQ(fx.particles[1].size, 5.5f);
  fx.Step(52, 1.0f);
  EXPECT_EQ(fx.particles[1].size, 6.0f);
}

TEST_F(ParticlesTest, FrictionNeverReversesASpeed) {
  struct Case {
    float speed, friction, after;
  };
  // Friction lowers the magnitude and stops at 0: speed 1 with friction 5 gives 0, not −4. The y
  // speed has the opposite sign, so each case covers both directions. Where −c.after is −0.0 the
  // comparison still holds, since it equals 0.0.
  const Case cases[] = {{1.0f, 5.0f, 0.0f}, {-1.0f, 5.0f, 0.0f}, {3.0f, 1.0f, 2.0f},
                        {-3.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Effect fx(0);
    fx.stream.fricc = c.friction;
    fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
    fx.particles[0].spdX = c.speed;
    fx.particles[0].spdY = -c.speed;
    fx.Step(50, 1.0f);
    EXPECT_EQ(fx.particles[0].spdX, c.after);
    EXPECT_EQ(fx.particles[0].spdY, -c.after);
    // The position moved with the speed before friction.
    EXPECT_EQ(fx.particles[0].Pos.x, 10.0f + c.speed);
  }
}

TEST_F(ParticlesTest, OscillationAccumulates) {
  Effect fx(0);
  fx.stream.tipo = 0x0002;
  fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  fx.Step(25);  // p = 0.25: sin(π/2) = 1, cos(π/2) ≈ 0
  EXPECT_EQ(fx.particles[0].accX, 1.0f);
  EXPECT_NEAR(fx.particles[0].accY, 0.0f, 1e-6f);
  // The sine and cosine are added to the stored acceleration. If they replaced it, accX would fall
  // back to about 0 here instead of staying at 1.
  fx.Step(50);  // p = 0.5: sin(π) ≈ 0, cos(π) = −1
  EXPECT_NEAR(fx.particles[0].accX, 1.0f, 1e-6f);
  EXPECT_NEAR(fx.particles[0].accY, -1.0f, 1e-6f);
}

// Neither record has expired, so the step leaves the counter as the test set it. With nothing
// drawn, the counter decides between 0 (more may come) and −1 (finished); one drawn particle gives
// 1 even at counter 0.
TEST_F(ParticlesTest, FinishedOnlyWhenCounterIsZeroAndNothingDrawn) {
  Effect fx(1);
  fx.particles[0] = Alive(-50.0f, 10.0f, 4.0f);  // alive but off the left edge
  fx.particles[1] = Alive(10.0f, 10.0f, 4.0f, 60, 100);  // unborn at tick 50
  fx.counter = -1;
  EXPECT_EQ(fx.Step(50), 0);
  fx.counter = 0;
  EXPECT_EQ(fx.Step(50), -1);
  fx.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  EXPECT_EQ(fx.Step(50), 1);
}

// Outside the 32-bit range a truncation gives INT32_MIN (the hardware's "integer indefinite"), and an
// opacity that is not a number draws as 0, rather than leaving the result undefined.
TEST_F(ParticlesTest, OutOfRangeValuesTruncateToIndefinite) {
  Effect fx(0);
  fx.stream.RandomLife = 1e30f;
  // A first draw of 0 would cancel the factor of 1e30 and keep the birth tick in range.
  SeedRand(1);  // first draw 41: not zero
  fx.Step(10);
  EXPECT_EQ(fx.particles[0].nace, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(fx.particles[0].muere, std::numeric_limits<int32_t>::min());

  // A NaN passes both clamps, because its comparisons are false, and truncates to INT32_MIN, whose
  // low byte is 0. The particle still counts as drawn, since visibility depends on position and
  // size only.
  Effect nan(0);
  nan.particles[0] = Alive(10.0f, 10.0f, 4.0f);
  nan.particles[0].alpha_factor = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(nan.Step(50), 1);
  EXPECT_EQ(static_cast<uint32_t>(nan.vertices[0].color) >> 24, 0u);
}

// The library's step against the plain transcription of the rules, on random effects and states.
TEST_F(ParticlesTest, MatchesStraightforwardStepBitForBit) {
  // The fixed seed gives the same trials in each run with the same standard library, so a failing
  // trial number can be reproduced.
  std::mt19937 gen(20261218);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  // Now and then a value that stresses rounding, clamping and NaN handling (never in a field whose
  // truncation the plain transcription requires to be in range).
  // NaNs come in both signs, with payloads and signalling, so that where two meet the rule on which
  // one comes out is checked, not just that a NaN does.
  auto odd = [&](float ordinary) {
    const float values[] = {Bits(0x7FC00000u), Bits(0xFFC00000u), Bits(0x7FC12345u), Bits(0xFFE54321u),
                            Bits(0x7F800001u), Bits(0xFFA00001u), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -0.0f, 0.0f, 1e30f, -1e30f,
                            std::numeric_limits<float>::denorm_min()};
    // About one value in sixteen is replaced by one of the thirteen above.
    return integer(0, 15) == 0 ? values[integer(0, 12)] : ordinary;
  };
  const int32_t tipoBits[] = {0x0002, 0x0004, 0x0100, 0x0200, 0x2000, 0x4000, 0x0001, 0x8000};
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    ParticleStream s{};
    for (float* f : {&s.VarZ, &s.accX, &s.accY, &s.spdX, &s.spdY, &s.rnd_x, &s.rnd_y, &s.offset_x, &s.offset_y})
      *f = odd(real(-20.0f, 20.0f));
    s.alpha_factor = real(0.0f, 2.0f);
    s.rnd_alpha_factor = real(0.0f, 1.0f);
    s.trig_factor = odd(real(-1.0f, 1.0f));
    s.RandomLife = real(0.0f, 3.0f);
    s.mod_timer = odd(real(0.0f, 2.0f));
    s.size = odd(real(0.0f, 30.0f));
    s.progress_factor = odd(real(-1.0f, 1.0f));
    // Friction is exactly 0 in about a third of the trials, so steps with and without it are both
    // covered.
    s.fricc = integer(0, 2) == 0 ? 0.0f : odd(real(-0.5f, 3.0f));
    s.StartColor = static_cast<int32_t>(gen());
    s.EndColor = static_cast<int32_t>(gen());
    // Covers the empty effect at −1 and record counts that are not a multiple of four.
    s.NumOfParticles = static_cast<int16_t>(integer(-1, 100));
    s.life = static_cast<int16_t>(integer(0, 500));
    for (int32_t bit : tipoBits)
      if (integer(0, 1)) s.tipo |= bit;
    s.alpha_coseno = static_cast<uint8_t>(integer(0, 2));
    s.crece = static_cast<uint8_t>(integer(0, 1));
    const float limit = integer(0, 3) == 0 ? 0.0f : odd(real(1.0f, 40.0f));
    const qvVECTOR2 emitter{odd(real(-100.0f, 100.0f)), odd(real(-100.0f, 100.0f))};
    const qvVECTOR2 offset{odd(real(-50.0f, 50.0f)), odd(real(-50.0f, 50.0f))};
    int32_t tick = integer(0, 100000);

    std::vector<Particle> mine(s.NumOfParticles + 2);  // one record beyond the last stays as it is
    for (Particle& p : mine) {
      for (float* f : {&p.Pos.x, &p.Pos.y, &p.spdX, &p.spdY, &p.accX, &p.accY}) *f = odd(real(-50.0f, 50.0f));
      p.size = odd(real(0.0f, 40.0f));
      p.alpha_factor = real(-0.5f, 2.0f);
      const int state = integer(0, 5);  // mostly alive
      p.nace = tick - integer(1, 300);
      // State 0 has expired at this tick. State 1 dies within five ticks and is born 2 to 50 ticks
      // before that: with a death at tick + 5, a birth at tick + 3 is still to come. The other
      // four states are alive now.
      p.muere = state == 0 ? tick - integer(0, 5) : state == 1 ? tick + integer(0, 5) : tick + integer(1, 300);
      if (state == 1) p.nace = p.muere - integer(2, 50);  // unborn or expired
    }
    std::vector<Particle> theirs = mine;
    std::vector<PARTVERTEX> mineV(mine.size() + 1), theirsV;
    // Both vertex arrays start with the same filler, so the byte comparison also covers fields
    // that are not written and slots past the returned count.
    for (PARTVERTEX& v : mineV) std::memset(&v, 0xA5, sizeof v);
    theirsV = mineV;
    int32_t mineCounter = integer(-1, 8), theirsCounter = mineCounter;

    // Records, vertices and counter carry over between the four steps, so particles emitted in one
    // can come alive in a later one. The tick may also stay the same.
    for (int step = 0; step < 4; ++step, tick += integer(0, 40)) {
      const float elapsed = odd(real(0.0f, 3.0f));
      const auto seed = static_cast<uint32_t>(gen());
      SeedRand(seed);
      Init_Particles(limit);
      const int32_t mineResult = Update_Particles(mine.data(), mineV.data(), elapsed, &emitter, &s, &offset,
                                                  &mineCounter, tick);
      // One more draw after the step shows how far the generator advanced. It must match the draw
      // after the transcription, which starts from the same seed.
      const int32_t mineNext = Rand();
      SeedRand(seed);
      const int32_t theirsResult = straightforward::Update(limit, theirs.data(), theirsV.data(), elapsed, &emitter,
                                                           &s, &offset, &theirsCounter, tick);
      ASSERT_EQ(mineResult, theirsResult);
      ASSERT_EQ(mineCounter, theirsCounter);
      ASSERT_EQ(mineNext, Rand()) << "the same random numbers were drawn";
      ASSERT_EQ(FirstDifference(mine, theirs), "") << "step " << step;
      ASSERT_EQ(FirstDifference(mineV, theirsV), "") << "step " << step;
    }
  }
}

// The wider form against the scalar update, record by record, where NaNs of both signs, with
// payloads and signalling, meet in every operation: in the records, the step and the offsets.
TEST(ParticleAdvance, WideFormGivesTheScalarBitsWithNaNs) {
  const particles::WideAdvance wide = particles::ChosenWideAdvance();
  if (wide.advance == nullptr) GTEST_SKIP() << "no wider form on this build or processor";
  const float nans[] = {Bits(0x7FC00000u), Bits(0xFFC00000u), Bits(0x7FC12345u),
                        Bits(0xFFE54321u), Bits(0x7F800001u), Bits(0xFFA00001u)};
  std::mt19937 gen(28);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
  // One NaN in `every` values: often, so that NaNs meet in one record, and rarely, so that a record
  // with one sits among ordinary ones in the same vector.
  auto maybeNaN = [&](float ordinary, uint32_t every) { return gen() % every == 0 ? nans[gen() % 6] : ordinary; };
  constexpr int kCount = 64;
  // Each of the 16 values sets one combination of the four switches below.
  for (int flags = 0; flags < 16; ++flags) {
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", trial " << trial);
      const uint32_t every = trial % 2 == 0 ? 2 : 16;
      particles::StepConstants c{};
      c.dt = maybeNaN(real(0.0f, 3.0f), 16);
      c.ox = maybeNaN(real(-50.0f, 50.0f), 16);
      c.oy = maybeNaN(real(-50.0f, 50.0f), 16);
      // A NaN in dt, h, ox or oy, or in growth while growing, sends the whole AVX2 call to the
      // scalar update. Friction and limit are not checked that way, so the vector code has to
      // treat their NaNs as the scalar code does.
      c.friction = maybeNaN(real(0.0f, 2.0f), 8);
      c.limit = maybeNaN(real(1.0f, 40.0f), 8);
      c.growth = maybeNaN(real(0.0f, 15.0f), 16);
      c.h = maybeNaN(real(0.0f, 4.5f), 16);
      c.hasFriction = (flags & 1) != 0;
      c.grows = (flags & 2) != 0;
      c.scalesAlpha = (flags & 4) != 0;
      c.oscillates = (flags & 8) != 0;
      c.start = static_cast<uint32_t>(gen());
      c.end = static_cast<uint32_t>(gen());
      std::vector<Particle> scalar(kCount);
      float progress[kCount], sines[kCount], cosines[kCount];
      int32_t alive[kCount];
      for (int k = 0; k < kCount; ++k) {
        Particle& p = scalar[k];
        // A NaN in alpha_factor alone does not send its group of four to the scalar update, unlike
        // one in position, speed, acceleration or size, so the vector opacity code meets it
        // directly.
        for (float* f : {&p.Pos.x, &p.Pos.y, &p.spdX, &p.spdY, &p.accX, &p.accY, &p.size, &p.alpha_factor})
          *f = maybeNaN(real(-50.0f, 50.0f), every);
        progress[k] = real(0.0f, 1.0f);
        sines[k] = real(-1.0f, 1.0f);
        cosines[k] = real(-1.0f, 1.0f);
        // The progress, sine and cosine at index k belong to record alive[k], not to record k:
        // here progress[0] goes with record 63.
        alive[k] = kCount - 1 - k;  // in an order of its own, as the step's sorting gives them
      }
      std::vector<Particle> vector = scalar;
      std::vector<PARTVERTEX> scalarV(kCount), vectorV(kCount);
      int32_t n = 0;
      for (int k = 0; k < kCount; ++k)
        particles::Advance(scalar[alive[k]], progress[k], sines[k], cosines[k], c, scalarV.data(), n);
      // The wide form takes whole groups only, as it reads `width` indices at a time. At width 4
      // all 64 records go through it, and the loop below would take the rest at a width that does
      // not divide 64.
      const int32_t count = kCount - kCount % wide.width;
      int32_t m = wide.advance(vector.data(), alive, count, progress, sines, cosines, c, vectorV.data(), 0);
      for (int k = count; k < kCount; ++k)
        particles::Advance(vector[alive[k]], progress[k], sines[k], cosines[k], c, vectorV.data(), m);
      EXPECT_EQ(m, n);
      EXPECT_EQ(FirstDifference(vector, scalar), "");
      EXPECT_EQ(FirstDifference(vectorV, scalarV), "");
    }
  }
}

}  // namespace
}  // namespace orvane3
