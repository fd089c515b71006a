#include "engine/core/TrigSingle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace orvane3 {
namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
float Float(uint32_t b) { return std::bit_cast<float>(b); }

// The fast path against the exact one, bit for bit.
::testing::AssertionResult FastIsExact(float x) {
  float s = 0.0f, c = 0.0f, es = 0.0f, ec = 0.0f;
  SinCosSingle(x, s, c);
  trig_detail::SinCosExact(x, es, ec);
  if (Bits(s) == Bits(es) && Bits(c) == Bits(ec)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x = " << std::hexfloat << x << ": " << s << ", " << c << " instead of "
                                       << es << ", " << ec;
}

// Compares with the runtime's own functions rounded to single, where the runtimes of both builds
// agree (moderate arguments). Every float was compared with the x86-64 C runtime this way once,
// offline (sin, cos and acos, all 2^32 of them, equal): too slow for every test run.
::testing::AssertionResult SameAsRuntime(float x) {
  float s = 0.0f, c = 0.0f;
  SinCosSingle(x, s, c);
  const float expectedS = static_cast<float>(std::sin(static_cast<double>(x)));
  const float expectedC = static_cast<float>(std::cos(static_cast<double>(x)));
  if (Bits(s) == Bits(expectedS) && Bits(c) == Bits(expectedC)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x = " << std::hexfloat << x << ": " << s << ", " << c << " instead of "
                                       << expectedS << ", " << expectedC;
}

TEST(SinCosSingle, SpecialAndHugeArgumentsGiveTheReferenceBits) {
  // The bits of the x86-64 C runtime: the quiet form of a NaN argument, the negative default NaN for
  // infinities, and the correctly reduced sines of huge arguments (where a 66-bit π is far off).
  const struct {
    uint32_t x, sin, cos;
  } cases[] = {
      {0x7F800000u, 0xFFC00000u, 0xFFC00000u}, {0xFF800000u, 0xFFC00000u, 0xFFC00000u},
      {0x7FC12345u, 0x7FC12345u, 0x7FC12345u}, {0xFFA00001u, 0xFFE00001u, 0xFFE00001u},
      {0x7F7FFFFFu, 0xBF0599B3u, 0x3F5A5F96u}, {0xFF7FFFFFu, 0x3F0599B3u, 0x3F5A5F96u},
      {0x50800000u, 0x3F70779Bu, 0xBEAFA16Cu}, {0x501502F9u, 0xBEF99A64u, 0x3F5F84C5u},
      {0x5F800000u, 0x3CC151AAu, 0xBF7FEDC0u}, {0xD3000000u, 0x3F7A6F90u, 0x3E54560Du},
      {0x4B800000u, 0xBF47917Cu, 0x3F2056B4u}, {0x4CC90FDBu, 0x3E53A179u, 0xBF7A791Du},
      {0x6A000000u, 0xBF7FD724u, 0xBD109D9Cu}, {0x49800000u, 0x3EA93666u, 0x3F719D6Du},
      {0x00000001u, 0x00000001u, 0x3F800000u}, {0x80000000u, 0x80000000u, 0x3F800000u},
      {0x35800000u, 0x35800000u, 0x3F800000u}, {0x44800001u, 0xBE2236FBu, 0x3F7CC479u},
      {0x7E800000u, 0x3EA91216u, 0x3F71A3C8u}, {0x58800000u, 0x3EFE27AFu, 0x3F5E3B89u},
      // The runtime's values kept where its last-place error crosses a rounding midpoint.
      {0x46199998u, 0xBEB1FA5Eu, 0xBF70090Bu}, {0xC6199998u, 0x3EB1FA5Eu, 0xBF70090Bu},
      {0x5F18B878u, 0x3DAD60F7u, 0x3F7F14BCu}, {0xDF18B878u, 0xBDAD60F7u, 0x3F7F14BCu},
      {0x6115CB11u, 0xBE7CC1E1u, 0x3F78142Eu}, {0xE115CB11u, 0x3E7CC1E1u, 0x3F78142Eu},
  };
  for (const auto& c : cases) {
    float s = 0.0f, co = 0.0f;
    SinCosSingle(Float(c.x), s, co);
    EXPECT_EQ(Bits(s), c.sin) << std::hex << c.x;
    EXPECT_EQ(Bits(co), c.cos) << std::hex << c.x;
    EXPECT_EQ(Bits(SinSingle(Float(c.x))), c.sin) << std::hex << c.x;
  }
}

TEST(SinCosSingle, FastPathAgreesWithTheExactOne) {
  // At the fast range's ends, next to a rounding midpoint, next to multiples of π/2 (where the
  // reduced argument is smallest) and at random.
  for (float x : {0x1p-21f, 0x1p-20f, 1024.0f, 1024.0001f, 0x1.01a84cp-1f, 0x1.4fd68p-1f, 0x1.b88cp-1f,
                  0x1.2561d8p+0f}) {
    EXPECT_TRUE(FastIsExact(x));
    EXPECT_TRUE(FastIsExact(-x));
  }
  for (int k = 1; k <= 652; ++k) {
    float x = static_cast<float>(k * 1.57079632679489661923);
    for (int i = 0; i < 20; ++i) x = std::nextafter(x, 0.0f);
    for (int i = 0; i < 40; ++i, x = std::nextafter(x, 2048.0f)) {
      ASSERT_TRUE(FastIsExact(x));
      ASSERT_TRUE(FastIsExact(-x));
    }
  }
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> wide(-1100.0f, 1100.0f);
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(FastIsExact(wide(gen)));
}

TEST(SinCosSingle, ModerateArgumentsAsTheRuntime) {
  for (float x : {3.14159274f, 1.57079637f, 6.28318548f, 0x1.01a84cp-1f, 0x1.2561d8p+0f}) EXPECT_TRUE(SameAsRuntime(x));
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> turn(0.0f, 6.3f), wide(-1100.0f, 1100.0f);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_TRUE(SameAsRuntime(turn(gen)));
    ASSERT_TRUE(SameAsRuntime(wide(gen)));
  }
}

TEST(AcosSingle, ReferenceBits) {
  const struct {
    uint32_t x, acos;
  } cases[] = {
      {0x7F800000u, 0x7FC00000u}, {0xFF800000u, 0x7FC00000u}, {0x3F800001u, 0x7FC00000u},
      {0xBF800001u, 0x7FC00000u}, {0x7FC12345u, 0x7FC12345u}, {0xFFA00001u, 0xFFE00001u},
      {0x3F800000u, 0x00000000u}, {0xBF800000u, 0x40490FDBu}, {0x3F7FFFFFu, 0x39B504F3u},
      {0xBF7FFFFFu, 0x40490A32u}, {0x00000001u, 0x3FC90FDBu}, {0x80000000u, 0x3FC90FDBu},
      {0x3F000000u, 0x3F860A92u}, {0xBF000000u, 0x40060A92u}, {0x3E800000u, 0x3FA8B807u},
      {0x3F3504F3u, 0x3F490FDBu}, {0x328885A3u, 0x3FC90FDAu}, {0x39826222u, 0x3FC907B4u},
      {0xB28885A3u, 0x3FC90FDBu},
  };
  for (const auto& c : cases) EXPECT_EQ(Bits(AcosSingle(Float(c.x))), c.acos) << std::hex << c.x;
}

TEST(AcosSingle, AsTheRuntimeInsideItsDomain) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 100000; ++i) {
    const float x = unit(gen);
    ASSERT_EQ(Bits(AcosSingle(x)), Bits(static_cast<float>(std::acos(static_cast<double>(x))))) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace orvane3
