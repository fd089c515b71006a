#include "engine/helpers/Random.h"

#include <gtest/gtest.h>

namespace orvane3 {
namespace {

TEST(Random, DefaultSequenceOfTheOriginalRuntime) {
  // The first numbers of the original platform's rand() when never seeded.
  SeedRand(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t e : expected) EXPECT_EQ(Rand(), e);
  SeedRand(1);
}

TEST(Random, StaysInRange) {
  SeedRand(12345);
  for (int i = 0; i < 100000; ++i) {
    int32_t r = Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
  SeedRand(1);
}

}  // namespace
}  // namespace orvane3
