// The library-wide memory stream: a base address and a cursor over a block that the client owns.
// One stream for the whole process, unguarded (the client calls from one thread). A client that
// works on two blocks saves msGetPuntero and msGetCursor, opens the other block, and restores the
// first with msSetPuntero followed by msSetCursor. Both addresses are 0 when the library loads.
#pragma once

#include <cstdint>

namespace orvane3 {

extern "C" {

// Opens the stream on `Puntero`: base and cursor both become `Puntero`.
void msSetPuntero(intptr_t Puntero) noexcept;
// Returns the base address.
intptr_t msGetPuntero() noexcept;
// Places the cursor at base + `Puntero` (an offset; negative values lie before the base).
void msSetCursor(int32_t Puntero) noexcept;
// Returns cursor − base, truncated to 32 bits.
int32_t msGetCursor() noexcept;

// msRead…: returns the value stored little-endian at the cursor (any alignment) and advances the
// cursor past it (by 4, 4, 2, 1); msPeek…: the same without advancing; msWrite…: stores `val` at
// the cursor and advances.
// REQUIRES: the stream was opened on memory that the caller owns and the bytes at the cursor lie in it.
float msReadFloat() noexcept;
int32_t msReadLong() noexcept;
int16_t msReadInteger() noexcept;
uint8_t msReadByte() noexcept;
float msPeekFloat() noexcept;
int32_t msPeekLong() noexcept;
int16_t msPeekInteger() noexcept;
uint8_t msPeekByte() noexcept;
void msWriteFloat(float val) noexcept;
void msWriteLong(int32_t val) noexcept;
void msWriteInteger(int16_t val) noexcept;
void msWriteByte(uint8_t val) noexcept;

}  // extern "C"

}  // namespace orvane3
