/*
 * Pins down the helpers' results with worked examples and guard bytes: two interpolations, the
 * index buffer filler, the byte XOR and the build date text. The buffer tests start at unaligned
 * addresses or leave spare room, so that a write outside the requested range shows up as a changed
 * byte.
 */
#include "engine/helpers/Matematicas.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace orvane3 {
namespace {

TEST(Slerp, Examples) {
  struct Case {
    float a, B, t, expected;
  };
  // The order of a and B does not matter: t = 0 gives the smaller value and t = 1 the larger. The
  // angle is the arc cosine of the product, so 2 × 3 = 6 has none, and 2 × 0.5 = 1 gives angle 0,
  // whose sine cannot be divided by.
  const Case cases[] = {
      {0.9f, 0.1f, 0.0f, 0.1f}, {0.9f, 0.1f, 1.0f, 0.9f}, {0.1f, 0.9f, 0.0f, 0.1f}, {0.1f, 0.9f, 1.0f, 0.9f},
      {0.5f, 0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.3f, 0.5f}, {0.5f, 0.5f, 1.0f, 0.5f},
      {2.0f, 3.0f, 0.5f, 3.0f},   // angle not a number: the larger value
      {-3.0f, 2.0f, 0.5f, 2.0f},  // product below −1
      {2.0f, 0.5f, 0.3f, 2.0f},   // angle 0, sine 0: the larger value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.B << ", " << c.t);
    EXPECT_EQ(slerp(c.a, c.B, c.t), c.expected);
  }
}

TEST(Slerp, MidwayFollowsTheArc) {
  // At t = 0.5 both weights are sin(θ/2). With cos θ = 0.12 the result is about 0.5345, well away
  // from the straight mean of 0.4.
  const double theta = std::acos(0.2 * 0.6);
  const double expected = (std::sin(0.5 * theta) * 0.2 + std::sin(0.5 * theta) * 0.6) / std::sin(theta);
  EXPECT_NEAR(slerp(0.6f, 0.2f, 0.5f), expected, 1e-6);
}

TEST(Lerp2, Examples) {
  struct Case {
    uint8_t a[4], B[4], t, expected[4];
  };
  // The expected bytes fit (a × (255 − t) + B × t) / 256 rounded down. The weights add up to 255
  // but the divisor is 256, so even equal inputs lose one: 77 × 255 = 19635, and 19635 / 256 gives
  // 76.
  const Case cases[] = {
      {{0, 100, 200, 255}, {255, 255, 255, 255}, 128, {127, 177, 226, 254}},
      {{200, 200, 200, 200}, {10, 0, 255, 1}, 255, {9, 0, 254, 0}},
      {{10, 0, 255, 1}, {200, 200, 200, 200}, 0, {9, 0, 254, 0}},
      {{77, 77, 77, 77}, {77, 77, 77, 77}, 90, {76, 76, 76, 76}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.t));
    uint8_t R[4] = {};
    lerp2(R, c.a, c.B, c.t);
    EXPECT_EQ(std::memcmp(R, c.expected, 4), 0);
    uint8_t inA[4], inB[4];  // the result written over either input
    std::memcpy(inA, c.a, 4);
    lerp2(inA, inA, c.B, c.t);
    EXPECT_EQ(std::memcmp(inA, c.expected, 4), 0);
    std::memcpy(inB, c.B, 4);
    lerp2(inB, c.a, inB, c.t);
    EXPECT_EQ(std::memcmp(inB, c.expected, 4), 0);
  }
}

TEST(Lerp2, ThirtyTwoBitColoursGiveTheSameBytes) {
  const int32_t a = static_cast<int32_t>(0xFFC86400u);  // bytes 0, 100, 200, 255
  const int32_t B = -1;
  int32_t R = 0;
  lerp2(reinterpret_cast<uint8_t*>(&R), reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&B),
        128);
  // From the lowest byte up this is 127, 177, 226, 254, the first row of the examples above.
  EXPECT_EQ(static_cast<uint32_t>(R), 0xFEE2B17Fu);
}

// Returns `room` indices read back from the buffer. Room beyond what the call writes keeps the
// 0xEE fill, which is how callers detect an overrun; the byte before the start is checked here.
std::vector<uint16_t> Indices(int32_t Tamanio, size_t room) {
  std::vector<unsigned char> buffer(room * 2 + 1, 0xEE);
  IniciarIndexbuffer(Tamanio, reinterpret_cast<intptr_t>(buffer.data() + 1));  // unaligned on purpose
  EXPECT_EQ(buffer[0], 0xEE);
  std::vector<uint16_t> indices(room);
  std::memcpy(indices.data(), buffer.data() + 1, room * 2);
  return indices;
}

TEST(IniciarIndexbuffer, QuadsOfFourVertices) {
  const uint16_t untouched = 0xEEEE;
  struct Case {
    int32_t Tamanio;
    std::vector<uint16_t> expected;
  };
  // Only whole quads are written: 7 vertices hold one, 3 hold none. The extra last entry in each
  // row must stay untouched.
  const Case cases[] = {
      {8, {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, untouched}},
      {7, {0, 1, 2, 2, 1, 3, untouched}},
      {3, {untouched}},
      {0, {untouched}},
      {-8, {untouched}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tamanio);
    EXPECT_EQ(Indices(c.Tamanio, c.expected.size()), c.expected);
  }
}

TEST(IniciarIndexbuffer, EveryQuadWrappingAt16Bits) {
  // All three counts pass 16384 quads, where 4 × 16384 = 65536 no longer fits 16 bits and becomes
  // 0. Quad 20000 therefore starts at 80000 − 65536 = 14464.
  for (int32_t quads : {16385, 16386, 20001}) {
    SCOPED_TRACE(quads);
    const std::vector<uint16_t> all = Indices(4 * quads, 6 * static_cast<size_t>(quads));
    const int offsets[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t q = 0; q < quads; ++q)
      for (int i = 0; i < 6; ++i) ASSERT_EQ(all[6 * q + i], static_cast<uint16_t>(4 * q + offsets[i])) << q;
    EXPECT_EQ(all[6 * 16384], 0) << "quad 16384 starts again at 0";
  }
}

TEST(XorBytes, EveryByteWithBothKeys) {
  for (int32_t length : {1, 7, 15, 16, 17, 63, 64, 65, 80, 100, 1000}) {
    SCOPED_TRACE(length);
    // Eight spare bytes: three before the start and five after the end, all of which must survive.
    std::vector<uint8_t> buffer(static_cast<size_t>(length) + 8);
    // 37 is odd, so the pattern does not repeat within 256 bytes and a byte taken from the wrong
    // place is noticed.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 37 + 5);
    const std::vector<uint8_t> original = buffer;
    Xor_Bytes_BA(buffer.data() + 3, length, 0x5A, 0x0F);  // from an unaligned start
    for (size_t i = 0; i < buffer.size(); ++i) {
      const bool inside = i >= 3 && i < 3 + static_cast<size_t>(length);
      // The two keys combine into one: 0x5A ^ 0x0F = 0x55.
      ASSERT_EQ(buffer[i], inside ? original[i] ^ 0x55 : original[i]) << i;
    }
    Xor_Bytes_BA(buffer.data() + 3, length, 0x5A, 0x0F);
    EXPECT_EQ(buffer, original) << "twice restores";
  }
}

TEST(XorBytes, NothingChanges) {
  struct Case {
    int32_t length;
    uint8_t cod, key;
  };
  // Equal keys cancel to 0, so the first case walks 64 bytes without altering them. The others
  // have keys that would alter bytes, but a zero or negative length.
  const Case cases[] = {{64, 0x33, 0x33}, {0, 0x01, 0x02}, {-1, 0x01, 0x02}, {INT32_MIN, 0xFF, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> buffer(64);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> original = buffer;
    Xor_Bytes_BA(buffer.data(), c.length, c.cod, c.key);
    EXPECT_EQ(buffer, original);
  }
}

TEST(CompilationDate, PreprocessorForm) {
  char text[32];
  // The fill differs from the terminator, so the checks show that byte 20 was written and byte 21
  // was not.
  std::memset(text, 0x7F, sizeof text);
  getCompilationDate(text);
  EXPECT_EQ(text[20], '\0');
  EXPECT_EQ(text[21], 0x7F) << "21 bytes in all";
  const std::string date(text);
  ASSERT_EQ(date.size(), 20u);
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const size_t month = months.find(date.substr(0, 3));
  // A multiple of 3 means a whole month name; a match across two names, such as "anF" at 1, is
  // refused.
  EXPECT_TRUE(month != std::string::npos && month % 3 == 0) << date;
  // "Mmm dd yyyy hh:mm:ss": a one-digit day has a space before it.
  const std::string shape = "Aaa #9 9999 99:99:99";
  // Starts after the month, which is already checked by name.
  for (size_t i = 3; i < shape.size(); ++i) {
    const char c = date[i];
    const char s = shape[i];
    const bool fits = s == '9' ? std::isdigit(static_cast<unsigned char>(c)) != 0
                      : s == '#' ? (c == ' ' || (c >= '1' && c <= '3'))
                                 : c == s;
    EXPECT_TRUE(fits) << date << " at " << i;
  }
  // stoi skips the space in front of a one-digit day, so " 7" reads as 7.
  const int day = std::stoi(date.substr(4, 2));
  EXPECT_TRUE(day >= 1 && day <= 31) << date;
  EXPECT_LE(std::stoi(date.substr(12, 2)), 23);
}

}  // namespace
}  // namespace orvane3
