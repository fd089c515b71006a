/*
 * Checks the time format in both directions on known instants, and that near misses of the format
 * and impossible times give nullopt.
 */
#include "updater/release/FechaUtc.h"

#include <gtest/gtest.h>

namespace updater::release {
namespace {

TEST(FechaUtcTest, ReadsAndWritesTheSameSeconds) {
  // The cases include a leap day in a year divisible by 400, a second before the epoch, where the
  // remainder is negative, and the last second the format can hold.
  const std::pair<const char*, int64_t> casos[] = {{"1970-01-01T00:00:00Z", 0},
                                                   {"2000-02-29T12:34:56Z", 951827696},
                                                   {"2026-12-18T19:50:20Z", 1797623420},
                                                   {"1969-12-31T23:59:59Z", -1},
                                                   {"9999-12-31T23:59:59Z", 253402300799}};
  for (const auto& [texto, segundos] : casos) {
    EXPECT_EQ(LeerFechaUtc(texto), segundos) << texto;
    EXPECT_EQ(FechaUtc(segundos), texto);
  }
}

TEST(FechaUtcTest, RefusesOtherFormsAndImpossibleTimes) {
  // "+026-01-01T00:00:00Z" has the right length and separators, so the digit check must refuse it;
  // "2026-1-01T00:00:00ZZ" also has 20 characters but its separators are shifted.
  for (const char* malo : {"", "2026-12-18", "2026-12-18T19:50:20", "2026-12-18 19:50:20Z", "2026-12-18T19:50:20+00:00",
                           "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z", "2026-02-29T00:00:00Z", "2026-04-31T00:00:00Z",
                           "2026-01-01T24:00:00Z", "2026-01-01T00:60:00Z", "2026-12-31T23:59:60Z", "+026-01-01T00:00:00Z",
                           "2026-1-01T00:00:00ZZ", "2026-12-18t19:50:20Z"}) {
    EXPECT_EQ(LeerFechaUtc(malo), std::nullopt) << malo;
  }
}

}  // namespace
}  // namespace updater::release
