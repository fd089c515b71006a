// Unaligned little-endian loads and stores at a numeric address, and address arithmetic that wraps
// like the client's 32-bit addresses did: the common ground of the Memoria and MStream functions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orvane3::raw {

// The client's records and streams are little-endian; a byte-order swap would be needed elsewhere.
static_assert(std::endian::native == std::endian::little);

template <typename T>
inline T Load(intptr_t address) noexcept {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
  return value;
}

template <typename T>
inline void Store(intptr_t address, T value) noexcept {
  std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

// address + offset modulo the address width (signed overflow would be undefined).
inline intptr_t Advance(intptr_t address, intptr_t offset) noexcept {
  return static_cast<intptr_t>(static_cast<uintptr_t>(address) + static_cast<uintptr_t>(offset));
}

}  // namespace orvane3::raw
