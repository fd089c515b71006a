#include "platform/net/HttpTransferCommon.h"

#include <charconv>

#include "platform/os/CaseInsensitivePath.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

TransferLimits LimitsOf(const TransferOptions& options) {
  TransferLimits limits;
  limits.stall = options.timeouts.StallTimeout;
  if (options.deadline) limits.deadline = options.timeouts.ListTimeout;
  if (options.min_speed) {
    limits.min_speed = options.timeouts.MinSpeed;
    limits.min_speed_time = options.timeouts.MinSpeedTime;
  }
  return limits;
}

std::optional<uint64_t> ContentRangeStart(std::string_view value) {
  value = Trim(value);
  if (value.size() < 6 || !EqualsIgnoringCase(value.substr(0, 6), "bytes ")) return std::nullopt;
  value = Trim(value.substr(6));
  uint64_t first = 0, last = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), first);
  if (ec != std::errc() || end == value.data() + value.size() || *end != '-') return std::nullopt;
  auto [end2, ec2] = std::from_chars(end + 1, value.data() + value.size(), last);
  if (ec2 != std::errc() || end2 == value.data() + value.size() || *end2 != '/' || last < first) return std::nullopt;
  return first;
}

std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsIgnoringCase(Trim(line.substr(0, colon)), name)) return std::nullopt;
  return Trim(line.substr(colon + 1));
}

}  // namespace platform
