#include "platform/net/TransferGuard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = TransferGuard::Clock;

// Feeds `rate` bytes a second for `seconds`, in steps of 100 ms; returns the first guard that
// fired and when (in ms), or "" when none did.
std::pair<std::string, int> Feed(const TransferLimits& limits, double rate, int seconds) {
  const Clock::time_point t0{};
  TransferGuard guard(limits, t0);
  for (int ms = 100; ms <= seconds * 1000; ms += 100) {
    if (auto end = guard.Check(static_cast<uint64_t>(rate * ms / 1000.0), t0 + std::chrono::milliseconds(ms))) {
      return {*end, ms};
    }
  }
  return {"", 0};
}

TEST(TransferGuard, EveryTrickleHasAnEndThatSaysWhatHappened) {
  const TransferLimits list{15, 60, 0, 0};
  const TransferLimits package{15, 0, 1024, 30};
  struct Case {
    const char* name;
    TransferLimits limits;
    double rate;
    std::string ends;
    int at_ms;
  };
  const Case cases[] = {
      {"list at 2 bytes/s", list, 2, "la transferencia no terminó en 60 segundos", 60000},
      {"package at 1000 bytes/s", package, 1000,
       "el servidor envía demasiado despacio: menos de 1 KiB/s durante 30 segundos", 30000},
      // One byte every two seconds: slow, not silent.
      {"package at 0.5 bytes/s", package, 0.5,
       "el servidor envía demasiado despacio: menos de 1 KiB/s durante 30 segundos", 30000},
      {"nothing at all", package, 0, "el servidor dejó de enviar datos durante 15 segundos", 15000},
      {"package at 2 KiB/s goes on", package, 2048, "", 0},
      {"odd speeds in bytes", {0, 0, 1000, 2}, 10,
       "el servidor envía demasiado despacio: menos de 1000 bytes/s durante 2 segundos", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [ends, at] = Feed(c.limits, c.rate, 120);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(at, c.at_ms);
  }
}

TEST(TransferGuard, TheSpeedIsTheAverageOverTheLastWindow) {
  // A fast start does not pay for a trickle later: 100 KiB in the first second, then nothing new
  // but a byte a second; the stall guard is off.
  const Clock::time_point t0{};
  TransferGuard guard({0, 0, 1024, 10}, t0);
  EXPECT_EQ(guard.Check(100 * 1024, t0 + 1s), std::nullopt);
  std::optional<std::string> end;
  int at = 0;
  for (int s = 2; s <= 30 && !end; ++s) {
    end = guard.Check(100 * 1024 + static_cast<uint64_t>(s), t0 + std::chrono::seconds(s));
    at = s;
  }
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(at, 11);  // the first window that no longer holds the burst
}

}  // namespace
}  // namespace platform
