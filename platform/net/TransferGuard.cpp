/*
 * Decides when a transfer must end, from the running byte count handed to Check. Silence is judged
 * first, then total time, then average speed, so the first that applies gives the message. The
 * speed is measured against a queue of past counts whose front is the newest sample at least one
 * window old, once there is one.
 */
#include "platform/net/TransferGuard.h"

namespace platform {
namespace {

std::string Speed(int32_t bytes_per_second) {
  if (bytes_per_second % 1024 == 0) return std::to_string(bytes_per_second / 1024) + " KiB/s";
  return std::to_string(bytes_per_second) + " bytes/s";
}

}  // namespace

TransferGuard::TransferGuard(const TransferLimits& limits, Clock::time_point start)
    : limits_(limits), start_(start), last_arrival_(start) {
  // This zero sample starts the first window with the transfer and keeps `samples_` from ever
  // being empty, which back() and front() rely on.
  samples_.push_back({start, 0});
}

std::optional<std::string> TransferGuard::Check(uint64_t received, Clock::time_point now) {
  using std::chrono::seconds;
  // The stored count only grows, so the subtraction from an older sample below cannot wrap.
  if (received > received_) {
    received_ = received;
    last_arrival_ = now;
  }
  if (limits_.stall > 0 && now - last_arrival_ >= seconds(limits_.stall)) {
    return "el servidor dejó de enviar datos durante " + std::to_string(limits_.stall) + " segundos";
  }
  if (limits_.deadline > 0 && now - start_ >= seconds(limits_.deadline)) {
    return "la transferencia no terminó en " + std::to_string(limits_.deadline) + " segundos";
  }
  if (limits_.min_speed <= 0 || limits_.min_speed_time <= 0) return std::nullopt;

  const auto window = seconds(limits_.min_speed_time);
  // A few samples a second are enough to measure a window of seconds.
  if (now - samples_.back().at >= std::chrono::milliseconds(250)) samples_.push_back({now, received_});
  // Keep one sample at or before the window's start: the count at its start.
  while (samples_.size() > 1 && samples_[1].at <= now - window) samples_.pop_front();
  const Sample& first = samples_.front();
  if (now - first.at < window) return std::nullopt;
  // 1024 bytes/s over 30 s need 30720 bytes; a steady 1000 bytes/s brings 30000 and ends the
  // transfer.
  const auto needed = static_cast<uint64_t>(limits_.min_speed) * static_cast<uint64_t>(limits_.min_speed_time);
  if (received_ - first.received < needed) {
    return "el servidor envía demasiado despacio: menos de " + Speed(limits_.min_speed) + " durante " +
           std::to_string(limits_.min_speed_time) + " segundos";
  }
  return std::nullopt;
}

}  // namespace platform
