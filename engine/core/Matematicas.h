// Small helpers of the library's flat interface: scalar spherical interpolation, a four-byte colour
// interpolation, the quad index buffer, byte-wise XOR of a buffer and the build date. Each is a pure
// function of its arguments and the memory they point to; none keeps state or checks arguments.
#pragma once

#include <cstdint>

#include "platform/CallingConvention.h"

namespace orvane3 {

extern "C" {

// Interpolates between the smaller and the larger of `a` and `B` along the arc whose angle is
// acos(a × B): t = 0 gives the smaller, t = 1 the larger; a result that is not a number, or an angle
// that is not one, gives the larger value. Single-precision roundings as the client expects them.
// On 32-bit x86 a float result comes back on the x87 stack, which makes a signalling NaN quiet:
// there the bits are the same as on every other build but for that quiet bit.
float PLATFORM_STDCALL slerp(float a, float B, float t) noexcept;

// For each byte k = 0 … 3 in turn: R[k] = (a[k] × (255 − t) + B[k] × t) >> 8. Byte k of both inputs is
// read before R[k] is written, so `R` may be `a` or `B`.
// REQUIRES: four bytes at each address.
void PLATFORM_STDCALL lerp2(uint8_t* R, const uint8_t* a, const uint8_t* B, uint8_t t) noexcept;

// Writes, for each quad q < Tamanio / 4, the 16-bit indices 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3 (wrapping
// above 65535) at address Puntero + 12q. Tamanio < 4 writes nothing; a remainder is ignored.
// REQUIRES: room for 12 × (Tamanio / 4) bytes at Puntero (any alignment).
void PLATFORM_STDCALL IniciarIndexbuffer(int32_t Tamanio, intptr_t Puntero) noexcept;

// XORs each of the lLen bytes from Array on with cod and CryptKey; lLen ≤ 0 does nothing.
// REQUIRES: lLen bytes at Array.
void PLATFORM_STDCALL Xor_Bytes_BA(uint8_t* Array, int32_t lLen, uint8_t cod, uint8_t CryptKey) noexcept;

// Writes the library's build date and time, "Mmm dd yyyy hh:mm:ss" (20 characters), and a zero byte.
// REQUIRES: room for 21 bytes at `a`.
void PLATFORM_STDCALL getCompilationDate(char* a) noexcept;

}  // extern "C"

}  // namespace orvane3
