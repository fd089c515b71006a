#include "engine/particles/TrigSingle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace orvane3 {
namespace {

// Compares with the runtime's own functions rounded to single, bit for bit. (The whole fast range,
// every float of magnitude 2^-21 … 1100 of both signs, was checked this way once, offline: too slow
// for every test run.)
::testing::AssertionResult SameAsRuntime(float x) {
  float s = 0.0f, c = 0.0f;
  SinCosSingle(x, s, c);
  const float expectedS = static_cast<float>(std::sin(static_cast<double>(x)));
  const float expectedC = static_cast<float>(std::cos(static_cast<double>(x)));
  if (std::bit_cast<uint32_t>(s) == std::bit_cast<uint32_t>(expectedS) &&
      std::bit_cast<uint32_t>(c) == std::bit_cast<uint32_t>(expectedC))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x = " << std::hexfloat << x << ": " << s << ", " << c << " instead of "
                                       << expectedS << ", " << expectedC;
}

TEST(SinCosSingle, SpecialArguments) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f, -0.0f, 0x1p-21f, 0x1p-20f, -0x1p-20f, 1e-30f, 1024.0f, -1024.0f, 1024.0001f, 1e6f, 3e38f,
                  inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3.14159274f, 1.57079637f, 6.28318548f})
    EXPECT_TRUE(SameAsRuntime(x));
}

TEST(SinCosSingle, ResultsNextToASingleMidpoint) {
  // Arguments whose fast sine or cosine lies within the margin of a rounding midpoint, so that the
  // runtime decides.
  for (float x : {0x1.01a84cp-1f, 0x1.4fd68p-1f, 0x1.b88cp-1f, 0x1.2561d8p+0f}) {
    EXPECT_TRUE(SameAsRuntime(x));
    EXPECT_TRUE(SameAsRuntime(-x));
  }
}

TEST(SinCosSingle, NextToMultiplesOfHalfPi) {
  // Where the reduced argument is smallest and one result is nearly 0.
  for (int k = 1; k <= 652; ++k) {
    float x = static_cast<float>(k * 1.57079632679489661923);
    for (int i = 0; i < 20; ++i) x = std::nextafter(x, 0.0f);
    for (int i = 0; i < 40; ++i, x = std::nextafter(x, 2048.0f)) {
      ASSERT_TRUE(SameAsRuntime(x));
      ASSERT_TRUE(SameAsRuntime(-x));
    }
  }
}

TEST(SinCosSingle, RandomArguments) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> turn(0.0f, 6.3f), wide(-1100.0f, 1100.0f);
  for (int i = 0; i < 300000; ++i) {
    ASSERT_TRUE(SameAsRuntime(turn(gen)));
    ASSERT_TRUE(SameAsRuntime(wide(gen)));
  }
}

}  // namespace
}  // namespace orvane3
