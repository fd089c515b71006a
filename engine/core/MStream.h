// The library-wide memory stream: a base address and a cursor over a block that the client owns.
// One stream for the whole process, unguarded (the client calls from one thread). A client that
// works on two blocks saves msGetPuntero and msGetCursor, opens the other block, and restores the
// first with msSetPuntero followed by msSetCursor. Both addresses are 0 when the library loads.
#pragma once

#include <cstdint>

#include "platform/CallingConvention.h"

namespace orvane3 {

extern "C" {

// Opens the stream on `Puntero`: base and cursor both become `Puntero`.
void PLATFORM_STDCALL msSetPuntero(intptr_t Puntero) noexcept;
// Returns the base address.
intptr_t PLATFORM_STDCALL msGetPuntero() noexcept;
// Places the cursor at base + `Puntero` (an offset; negative values lie before the base).
void PLATFORM_STDCALL msSetCursor(int32_t Puntero) noexcept;
// Returns cursor − base, truncated to 32 bits.
int32_t PLATFORM_STDCALL msGetCursor() noexcept;

// msRead…: returns the value stored little-endian at the cursor (any alignment) and advances the
// cursor past it (by 4, 4, 2, 1); msPeek…: the same without advancing; msWrite…: stores `val` at
// the cursor and advances.
// On 32-bit x86 msReadFloat and msPeekFloat return on the x87 stack, which makes a signalling NaN quiet:
// there the bits are the same as on every other build but for that quiet bit.
// REQUIRES: the stream was opened on memory that the caller owns and the bytes at the cursor lie in it.
float PLATFORM_STDCALL msReadFloat() noexcept;
int32_t PLATFORM_STDCALL msReadLong() noexcept;
int16_t PLATFORM_STDCALL msReadInteger() noexcept;
uint8_t PLATFORM_STDCALL msReadByte() noexcept;
float PLATFORM_STDCALL msPeekFloat() noexcept;
int32_t PLATFORM_STDCALL msPeekLong() noexcept;
int16_t PLATFORM_STDCALL msPeekInteger() noexcept;
uint8_t PLATFORM_STDCALL msPeekByte() noexcept;
void PLATFORM_STDCALL msWriteFloat(float val) noexcept;
void PLATFORM_STDCALL msWriteLong(int32_t val) noexcept;
void PLATFORM_STDCALL msWriteInteger(int16_t val) noexcept;
void PLATFORM_STDCALL msWriteByte(uint8_t val) noexcept;

}  // extern "C"

}  // namespace orvane3
