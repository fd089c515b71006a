// Raw memory access for the game client: aligned blocks and numbers read and written through an
// address that the caller keeps in a variable of its own. Plain C functions of the library's flat
// interface; nothing is validated, the caller owns every address it passes.
#pragma once

#include <cstdint>

#include "platform/CallingConvention.h"

namespace orvane3 {

extern "C" {

// Allocates `size` bytes at an address that is a multiple of `a`.
// Returns the block's address, or 0 when `size` < 0, `a` is not a power of two, or memory is short.
// A returned block is released only with AFree.
intptr_t PLATFORM_STDCALL AMalloc(int32_t size, int32_t a) noexcept;

// Releases a block returned by AMalloc; `p` = 0 does nothing.
// REQUIRES: `p` is 0 or a block from AMalloc not yet released.
void PLATFORM_STDCALL AFree(intptr_t p) noexcept;

// Read…: returns the value stored little-endian at address *pt (any alignment) and advances *pt
// past it (by 4, 4, 2, 1). Peek…: the same without advancing. Write…: stores `val` at *pt and
// advances. Address arithmetic wraps.
// On 32-bit x86 ReadFloat and PeekFloat return on the x87 stack, which makes a signalling NaN quiet:
// there the bits are the same as on every other build but for that quiet bit.
// REQUIRES: the bytes at *pt are memory that the caller owns.
float PLATFORM_STDCALL ReadFloat(intptr_t* pt) noexcept;
int32_t PLATFORM_STDCALL ReadLong(intptr_t* pt) noexcept;
int16_t PLATFORM_STDCALL ReadInteger(intptr_t* pt) noexcept;
uint8_t PLATFORM_STDCALL ReadByte(intptr_t* pt) noexcept;
float PLATFORM_STDCALL PeekFloat(intptr_t* pt) noexcept;
int32_t PLATFORM_STDCALL PeekLong(intptr_t* pt) noexcept;
int16_t PLATFORM_STDCALL PeekInteger(intptr_t* pt) noexcept;
uint8_t PLATFORM_STDCALL PeekByte(intptr_t* pt) noexcept;
void PLATFORM_STDCALL WriteFloat(intptr_t* pt, float val) noexcept;
void PLATFORM_STDCALL WriteLong(intptr_t* pt, int32_t val) noexcept;
void PLATFORM_STDCALL WriteInteger(intptr_t* pt, int16_t val) noexcept;
void PLATFORM_STDCALL WriteByte(intptr_t* pt, uint8_t val) noexcept;

}  // extern "C"

}  // namespace orvane3
