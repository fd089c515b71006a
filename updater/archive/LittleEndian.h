// Little-endian integers in byte buffers, the byte order of the archives and their journals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace updater {

// Stores `value` (two's complement for signed types) in the first sizeof(T) bytes of `out`.
// REQUIRES: out.size() >= sizeof(T).
template <typename T>
void PonerLE(std::span<std::byte> out, T value) noexcept {
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

// Reads a T from the first sizeof(T) bytes of `in`. REQUIRES: in.size() >= sizeof(T).
template <typename T>
T LeerLE(std::span<const std::byte> in) noexcept {
  using U = std::make_unsigned_t<T>;
  U bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(std::to_integer<U>(in[i]) << (8 * i));
  return static_cast<T>(bits);
}

}  // namespace updater
