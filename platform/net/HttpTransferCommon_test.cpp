/*
 * Checks the date and Retry-After readers against fixed texts, with one instant, kEjemplo, as the
 * common reference. The clock is passed in as an argument, so no result depends on when the tests
 * run.
 */
#include "platform/net/HttpTransferCommon.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// 1994-11-06T08:49:37Z
constexpr int64_t kEjemplo = 784111777;

TEST(HttpDate, ReadsTheThreeFormsAndRefusesTheRest) {
  const struct {
    const char* text;
    std::optional<int64_t> seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", kEjemplo},
      {"Sunday, 06-Nov-94 08:49:37 GMT", kEjemplo},
      {"Sun Nov  6 08:49:37 1994", kEjemplo},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Wed, 31 Dec 2036 23:59:59 GMT", 2114380799},
      {"Mon, 29 Feb 2027 10:00:00 GMT", std::nullopt},  // no such day
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"06 Nov 1994", std::nullopt},
      {"", std::nullopt},
      {"120", std::nullopt},
  };
  // "120" is refused because a three-digit number is neither day nor year; "06 Nov 1994" because
  // it has no time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HttpDate(c.text), c.seconds);
  }
}

TEST(RetryAfterSeconds, SecondsOrADateCountedFromTheServersOwnClock) {
  const char* date = "Sun, 06 Nov 1994 08:49:37 GMT";
  EXPECT_EQ(RetryAfterSeconds("120", date, 0), 120);
  EXPECT_EQ(RetryAfterSeconds(" 0 ", "", 0), 0);
  // The player's clock is a day wrong: the server's Date still gives 30 seconds.
  EXPECT_EQ(RetryAfterSeconds("Sun, 06 Nov 1994 08:50:07 GMT", date, kEjemplo + 86400), 30);
  // Without a Date the count starts at `now`: the date lies 30 seconds after kEjemplo and `now`
  // 10, which leaves 20.
  EXPECT_EQ(RetryAfterSeconds("Sun, 06 Nov 1994 08:50:07 GMT", "", kEjemplo + 10), 20);
  EXPECT_EQ(RetryAfterSeconds("Sun, 06 Nov 1994 08:00:00 GMT", date, 0), 0);  // already past
  // The last value has 23 digits, over the limit of 18, so it is refused before it could overflow.
  for (const char* bad : {"", "-5", "1.5", "soon", "99999999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RetryAfterSeconds(bad, date, 0), std::nullopt);
  }
}

}  // namespace
}  // namespace platform
