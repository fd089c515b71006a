/*
 * Reads numbers leniently from text and converts them to 16-bit integers. Val takes the longest
 * numeric prefix and gives 0 when there is none; CInt rounds a double half to even and checks its
 * range. Values too large for their type end in ErrorActualizacion, while values too small become
 * zero.
 */
#include "updater/NumberReading.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "updater/ErrorActualizacion.h"

namespace updater {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, int radix) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  // The radix test turns digits the base lacks into -1, such as 8 in octal.
  return d < radix ? d : -1;
}

[[noreturn]] void Overflow(std::string_view text) {
  throw ErrorActualizacion("Desbordamiento: el número \"" + std::string(text) +
                           "\" es demasiado grande.");
}

double ReadRadixInteger(std::string_view s, int radix, std::string_view original) {
  uint64_t value = 0;
  for (char c : s) {
    int d = DigitValue(c, radix);
    if (d < 0) break;
    // Checking after every digit keeps `value` within 32 bits before the next multiplication, so
    // the 64-bit product cannot wrap.
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFu) Overflow(original);
  }
  // Up to 16 bits the pattern is read as a signed 16-bit number, above that as a signed 32-bit
  // one: &HFFFF gives -1, &H10000 gives 65536 and &HFFFFFFFF gives -1 again.
  if (value <= 0xFFFFu) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    // Blanks vanish even between digits, so "1 0" reads as 10. A carriage return is kept and ends
    // the number.
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  }

  if (s.size() >= 2 && s[0] == '&') {
    char kind = s[1];
    if (kind == 'H' || kind == 'h') return ReadRadixInteger(std::string_view(s).substr(2), 16, text);
    if (kind == 'O' || kind == 'o') return ReadRadixInteger(std::string_view(s).substr(2), 8, text);
    return 0.0;
  }

  // Collect sign, mantissa and exponent into a form that std::from_chars reads exactly,
  // whatever the locale.
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string number;
  size_t digits = 0;
  // Position of the first significant digit relative to the decimal point, for telling an
  // overflow from an underflow.
  long long magnitude = 0;
  bool seen_significant = false, seen_point = false;
  long long integer_digits = 0, leading_fraction_zeros = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      ++digits;
      number += c;
      if (!seen_point) {
        if (seen_significant || c != '0') {
          seen_significant = true;
          ++integer_digits;
        }
      } else if (!seen_significant) {
        if (c == '0') ++leading_fraction_zeros;
        else seen_significant = true;
      }
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      number += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return 0.0;
  if (!seen_significant) return negative ? -0.0 : 0.0;
  // The power of ten of the first significant digit: 250 gives 2, and 0.001, with two leading
  // fraction zeros, gives -3.
  magnitude = integer_digits > 0 ? integer_digits - 1 : -(leading_fraction_zeros + 1);

  long long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp_negative = s[j++] == '-';
    // An exponent letter without digits after it is ignored, so "5E" reads as 5.
    if (j < s.size() && IsDigit(s[j])) {
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        // Further digits are dropped once the exponent reaches a million, which keeps it from
        // overflowing and is already far beyond a double's range.
        if (exponent < 1000000) exponent = exponent * 10 + (s[j] - '0');
      }
      if (exp_negative) exponent = -exponent;
    }
  }
  if (number.back() == '.') number.pop_back();
  if (number.front() == '.') number.insert(number.begin(), '0');
  if (exponent != 0) number += "e" + std::to_string(exponent);

  double value = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports both extremes with the same code. 1E400 sums to 400 and throws; 1E-400
    // sums to -400 and becomes 0.
    if (magnitude + exponent > 0) Overflow(text);
    value = 0.0;
  }
  return negative ? -value : value;
}

int16_t CInt(double v) {
  double rounded = std::floor(v);
  double rest = v - rounded;
  // An exact half moves up only from an odd floor: 2.5 gives 2, 3.5 gives 4, and -2.5, with floor
  // -3, gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  // The range is tested after rounding and before the cast, which is undefined for values that do
  // not fit: 32767.5 rounds to 32768 and is refused. The negated form also refuses NaN.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    throw ErrorActualizacion("Desbordamiento: el número " + NumberText(v) +
                             " no cabe entre -32768 y 32767.");
  }
  return static_cast<int16_t>(rounded);
}

std::string NumberText(double v) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc()) return "?";
  return std::string(buffer, end);
}

}  // namespace updater
