/*
 * Checks the expansion of particle vertices into square corners: positions, colour, order, and
 * which destination memory is left alone. Destinations are mostly filled by Prepared before the
 * call, often with one record more than needed, so that stray writes show up afterwards. Results
 * are compared exactly, without tolerance, because the expansion promises single-precision
 * rounding; the NaN test compares bit patterns instead, since a NaN is unequal even to itself.
 */
#include "engine/particles/ParticleQuads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orvane3 {
namespace {

// A destination record whose caller-owned fields are recognisable.
PARTVERTEX Prepared(int k) {
  const float f = static_cast<float>(k);
  // z, rhw, Tamanio, tu and tv depend on k, so a value moved between records is noticed as well as
  // an overwritten one.
  return PARTVERTEX{{-1.0f, -2.0f, 0.5f + f}, 1.0f + f, 77.0f + f, 0x01020304, 0.25f * f, 1.0f - f};
}

PARTVERTEX Source(float x, float y, float size, int32_t color) {
  // The fixed 9, 8, 7 and 6 differ from what Prepared puts in those fields for the records used
  // here, so copying a whole source record would fail the test.
  return PARTVERTEX{{x, y, 9.0f}, 8.0f, size, color, 7.0f, 6.0f};
}

TEST(PartToBox, CornersColourAndUntouchedFields) {
  struct Case {
    PARTVERTEX source;
    float corners[4][2];
  };
  // Size 10 gives a half side of 5, with the y + h corner before y - h on either side. Size 0
  // folds all four corners onto the centre. The last case has sums that are not exact in binary,
  // so its expected values are computed in float too.
  const Case cases[] = {
      {Source(100.0f, 50.0f, 10.0f, 0x7F336699), {{95.0f, 55.0f}, {95.0f, 45.0f}, {105.0f, 55.0f}, {105.0f, 45.0f}}},
      {Source(3.0f, -4.0f, 0.0f, -1), {{3.0f, -4.0f}, {3.0f, -4.0f}, {3.0f, -4.0f}, {3.0f, -4.0f}}},
      {Source(0.1f, 0.2f, 3.0f, 5), {{0.1f - 1.5f, 0.2f + 1.5f}, {0.1f - 1.5f, 0.2f - 1.5f},
                                     {0.1f + 1.5f, 0.2f + 1.5f}, {0.1f + 1.5f, 0.2f - 1.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.v.x);
    PARTVERTEX destination[5];
    for (int k = 0; k < 5; ++k) destination[k] = Prepared(k);
    EXPECT_EQ(partToBox(&c.source, 1, destination), 1);
    for (int k = 0; k < 4; ++k) {
      const PARTVERTEX expected = Prepared(k);
      EXPECT_EQ(destination[k].v.x, c.corners[k][0]) << k;
      EXPECT_EQ(destination[k].v.y, c.corners[k][1]) << k;
      EXPECT_EQ(destination[k].color, c.source.color);
      EXPECT_EQ(destination[k].v.z, expected.v.z);
      EXPECT_EQ(destination[k].rhw, expected.rhw);
      EXPECT_EQ(destination[k].Tamanio, expected.Tamanio);
      EXPECT_EQ(destination[k].tu, expected.tu);
      EXPECT_EQ(destination[k].tv, expected.tv);
    }
    // One source fills four records; the fifth must stay identical in all its bytes.
    const PARTVERTEX beyond = Prepared(4);
    EXPECT_EQ(std::memcmp(&destination[4], &beyond, sizeof beyond), 0);
  }
}

// A NaN position and a NaN size of other signs and payloads, in one record of many: every corner
// takes the position's NaN (made quiet), not the size's, whichever order the compiler gave the sum.
TEST(PartToBox, NaNPositionWinsOverNaNSize) {
  auto bits = [](uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  auto of = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  // partToBox looks for NaN sizes in runs of 64, so record 100 puts the second run on the
  // NaN-aware path, while the first run and the last two records take the plain one.
  constexpr int kOdd = 100;
  std::vector<PARTVERTEX> source(130, Source(1.0f, 2.0f, 4.0f, 5));
  source[kOdd] = Source(bits(0xFFA00001u), bits(0x7FC12345u), bits(0xFFC00000u), 3);
  std::vector<PARTVERTEX> destination(4 * source.size());
  EXPECT_EQ(partToBox(source.data(), static_cast<int32_t>(source.size()), destination.data()), 1);
  for (int k = 0; k < 4; ++k) {
    // 0xFFA00001 is a signalling NaN; arithmetic sets its quiet bit, 0x00400000, which gives
    // 0xFFE00001. The y value is already quiet and comes through unchanged.
    EXPECT_EQ(of(destination[4 * kOdd + k].v.x), 0xFFE00001u) << k;
    EXPECT_EQ(of(destination[4 * kOdd + k].v.y), 0x7FC12345u) << k;
  }
  // The last corner of an ordinary record in the short final run: x = 1 + 2 and y = 2 - 2.
  EXPECT_EQ(destination.back().v.x, 3.0f);
  EXPECT_EQ(destination.back().v.y, 0.0f);
  EXPECT_EQ(destination.back().color, 5);
}

TEST(PartToBox, NoSourceRecordsWritesNothing) {
  for (int32_t count : {0, -1, -100}) {
    const PARTVERTEX source = Source(1.0f, 1.0f, 1.0f, 1);
    // A real record stands behind both pointers, so a count wrongly taken as positive would show
    // as a change.
    PARTVERTEX destination = Prepared(0);
    EXPECT_EQ(partToBox(&source, count, &destination), 0);
    const PARTVERTEX expected = Prepared(0);
    EXPECT_EQ(std::memcmp(&destination, &expected, sizeof expected), 0);
  }
}

TEST(PartToBox, ExpandsEveryRecordInOrder) {
  std::vector<PARTVERTEX> source;
  for (int k = 0; k < 5; ++k) source.push_back(Source(10.0f * k, 1.0f, 2.0f, k));
  std::vector<PARTVERTEX> destination(21);
  for (int k = 0; k < 21; ++k) destination[k] = Prepared(k);
  EXPECT_EQ(partToBox(source.data(), 5, destination.data()), 1);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(destination[k].color, k / 4);
    // k / 4 is the source and k % 4 the corner, the first two being the left ones. Record 6 is
    // corner 2 of source 1: 10 + 1 = 11.
    EXPECT_EQ(destination[k].v.x, 10.0f * (k / 4) + (k % 4 < 2 ? -1.0f : 1.0f));
  }
  EXPECT_EQ(destination[20].color, Prepared(20).color);
  EXPECT_EQ(destination[20].v.x, Prepared(20).v.x);
}

}  // namespace
}  // namespace orvane3
