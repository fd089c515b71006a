// Bytes as text in the signed manifest and the keys: lowercase hexadecimal and standard base64
// (RFC 4648, with padding). Readers accept only the one canonical spelling of each value, so that
// one manifest has exactly one text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace updater::release {

std::string Hex(std::span<const uint8_t> bytes);

// The bytes of `text`, two lowercase hex digits each; nullopt for anything else.
std::optional<std::vector<uint8_t>> LeerHex(std::string_view text);

std::string Base64(std::span<const uint8_t> bytes);

// The bytes of canonical base64 `text`: a multiple of four characters, "=" only as the padding,
// unused bits zero. Nullopt for anything else, an empty text included.
std::optional<std::vector<uint8_t>> LeerBase64(std::string_view text);

}  // namespace updater::release
