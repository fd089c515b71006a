/*
 * Converts GUIDs to and from their braced text of 38 characters. Parsing checks length, braces and
 * dashes first, then passes each fixed-position group to one digit reader; that reader refuses
 * signs and spaces, which library number parsers may let through.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace platform {
namespace {

// Overflow is not checked: callers pass at most 8 digits, which also fit the narrowing casts.
std::optional<uint64_t> Hex(std::string_view digits) noexcept {
  uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return value;
}

}  // namespace

std::string GuidToString(REFGUID g) {
  // 38 characters and the terminating zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::optional<GUID> GuidFromString(std::string_view t) noexcept {
  if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' ||
      t[19] != '-' || t[24] != '-') {
    return std::nullopt;
  }
  auto d1 = Hex(t.substr(1, 8));
  auto d2 = Hex(t.substr(10, 4));
  auto d3 = Hex(t.substr(15, 4));
  if (!d1 || !d2 || !d3) return std::nullopt;
  GUID g{static_cast<uint32_t>(*d1), static_cast<uint16_t>(*d2), static_cast<uint16_t>(*d3), {}};
  for (int i = 0; i < 8; ++i) {
    // Skips the dash at 24: byte 1 is read at 22, byte 2 at 25, byte 7 at 35.
    size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    auto b = Hex(t.substr(at, 2));
    if (!b) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(*b);
  }
  return g;
}

}  // namespace platform
