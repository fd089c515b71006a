/*
 * Reads the header values a transfer depends on and turns a request's options into guard limits,
 * keeping no state between calls. Trim and Digits are the common ground: a value loses its blanks
 * first and is then read strictly, so text that does not fit gives nullopt and not a guess.
 * RetryAfterSeconds relies on HttpDate for its date form. HeaderValue returns a view into the
 * caller's line, so the line must outlive the result.
 */
#include "platform/net/HttpTransferCommon.h"

#include <array>
#include <charconv>
#include <chrono>
#include <vector>

#include "platform/os/CaseInsensitivePath.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Line ends are cut from the back only, where a raw header line carries its \r\n.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// A number made of digits only, of at most `most` of them.
std::optional<int64_t> Digits(std::string_view s, size_t most) {
  // from_chars would accept a leading '-', so signs are refused here. `most` bounds the value: 18
  // digits always fit in an int64_t.
  if (s.empty() || s.size() > most || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> HttpDate(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    // The hyphen splits too, so "06-Nov-94" falls into three words. Commas followed by a blank,
    // and double blanks, give empty words, which are skipped.
    const size_t end = text.find_first_of(" ,-", at);
    const std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!word.empty()) words.push_back(word);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  // The three forms differ only in the order of their parts: each part is known by its shape.
  std::optional<int64_t> day, year, hour, minute, second;
  int month = 0;
  for (std::string_view w : words) {
    if (w.find(':') != std::string_view::npos) {
      if (hour || w.size() != 8 || w[2] != ':' || w[5] != ':') return std::nullopt;
      hour = Digits(w.substr(0, 2), 2);
      minute = Digits(w.substr(3, 2), 2);
      second = Digits(w.substr(6, 2), 2);
      if (!hour || !minute || !second) return std::nullopt;
    } else if (w.front() >= '0' && w.front() <= '9') {
      std::optional<int64_t> n = Digits(w, 4);
      if (!n) return std::nullopt;
      // The first number of one or two digits is the day and the next one the year: in
      // "06-Nov-94", 06 is the day and 94 becomes 1994. A third number refuses the text.
      if (!day && w.size() <= 2) {
        day = n;
      } else if (!year && (w.size() == 4 || w.size() == 2)) {
        // Two-digit years (the oldest form): 70 to 99 are the 1900s.
        year = w.size() == 4 ? *n : *n + (*n >= 70 ? 1900 : 2000);
      } else {
        return std::nullopt;
      }
    } else if (w.size() == 3 && month == 0) {
      // "Sun" has three letters as well, but matches no month and leaves `month` at 0, so a later
      // word can still set it.
      for (size_t m = 0; m < kMonths.size(); ++m) {
        if (EqualsIgnoringCase(w, kMonths[m])) month = static_cast<int>(m) + 1;
      }
    }
  }
  // Minute and second are set together with the hour, so testing `hour` covers all three. Second
  // 60 is let through for leap seconds.
  if (!day || !year || !hour || month == 0 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  // For 1994-11-06 08:49:37: 9075 days * 86400 + 28800 + 2940 + 37 = 784111777.
  return sys_days(date).time_since_epoch().count() * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::optional<int64_t> RetryAfterSeconds(std::string_view value, std::string_view date, int64_t now) {
  value = Trim(value);
  if (std::optional<int64_t> seconds = Digits(value, 18)) return *seconds;
  const std::optional<int64_t> until = HttpDate(value);
  if (!until) return std::nullopt;
  const std::optional<int64_t> served = HttpDate(date);
  const int64_t from = served ? *served : now;
  return *until > from ? *until - from : 0;
}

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
  // Only the first colon splits, so the colons of a date's time stay in the value.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsIgnoringCase(Trim(line.substr(0, colon)), name)) return std::nullopt;
  return Trim(line.substr(colon + 1));
}

}  // namespace platform
