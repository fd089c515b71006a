/*
 * Turns bytes into lowercase hexadecimal or padded base64 and back. The writers index a table of
 * digits; the readers map each character to its value through a digit function whose -1 for a
 * foreign character makes the whole text fail, so a caller gets the complete bytes or nullopt.
 */
#include "updater/release/Codificacion.h"

namespace updater::release {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Hex(std::span<const uint8_t> bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

std::optional<std::vector<uint8_t>> LeerHex(std::string_view text) {
  // An even length keeps text[i + 1] in range. An empty text passes and gives an empty vector,
  // unlike in LeerBase64.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

std::string Base64(std::span<const uint8_t> bytes) {
  std::string s;
  s.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Up to three bytes fill v from the top, and bytes that are lacking stay zero. "fo" gives v =
    // 0x666F00, whose six-bit digits 25, 38 and 60 are "Zm8"; the fourth place becomes "=".
    const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (n > 1) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) v |= bytes[i + 2];
    s += kBase64[(v >> 18) & 63];
    s += kBase64[(v >> 12) & 63];
    s += n > 1 ? kBase64[(v >> 6) & 63] : '=';
    s += n > 2 ? kBase64[v & 63] : '=';
  }
  return s;
}

std::optional<std::vector<uint8_t>> LeerBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding: "xx==" or "xxx=", only in the last group.
    size_t padding = 0;
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) {
      // Padding places count as zero digits; an "=" anywhere else reaches Base64Digit and fails.
      // "Zg==" gives the digits 25 and 32, so v = 0x660000 and one byte, 0x66, comes out. "Zh=="
      // gives 0x661000 and is refused below for its leftover bit.
      int d = j < 4 - padding ? Base64Digit(text[i + j]) : 0;
      if (d < 0) return std::nullopt;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    // A spelling with unused bits set would be a second text for the same bytes.
    if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace updater::release
