// The guards that give every transfer an end, however slowly its server sends: nothing at all for
// too long, the whole transfer taking too long, or too little arriving over a window of time. The
// same on every platform; each HTTP form feeds it the bytes received as they come.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace platform {

struct TransferLimits {
  // Seconds the transfer may deliver nothing at all. 0: no such guard.
  int32_t stall = 0;
  // Seconds the whole transfer may take. 0: no deadline.
  int32_t deadline = 0;
  // Bytes a second the transfer must average over every window of `min_speed_time` seconds
  // (the first window starts with the transfer). 0 in either: no such guard.
  int32_t min_speed = 0;
  int32_t min_speed_time = 0;
};

class TransferGuard {
 public:
  using Clock = std::chrono::steady_clock;

  TransferGuard(const TransferLimits& limits, Clock::time_point start);

  // Tells the guard that `received` bytes (headers included) have arrived in all by `now`.
  // Returns the Spanish description of the guard that ends the transfer, or nullopt while none
  // does: "el servidor dejó de enviar datos durante 15 segundos", "la transferencia no terminó en
  // 60 segundos", "el servidor envía demasiado despacio: menos de 1 KiB/s durante 30 segundos".
  std::optional<std::string> Check(uint64_t received, Clock::time_point now);

 private:
  struct Sample {
    Clock::time_point at;
    uint64_t received;
  };
  TransferLimits limits_;
  Clock::time_point start_;
  Clock::time_point last_arrival_;
  uint64_t received_ = 0;
  std::deque<Sample> samples_;  // the window's history, oldest first, thinned to a few a second
};

}  // namespace platform
