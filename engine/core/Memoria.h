// Raw memory access for the game client: aligned blocks and numbers read and written through an
// address that the caller keeps in a variable of its own. Plain C functions of the library's flat
// interface; nothing is validated, the caller owns every address it passes.
#pragma once

#include <cstdint>

namespace orvane3 {

extern "C" {

// Allocates `size` bytes at an address that is a multiple of `a`.
// Returns the block's address, or 0 when `size` < 0, `a` is not a power of two, or memory is short.
// A returned block is released only with AFree.
intptr_t AMalloc(int32_t size, int32_t a) noexcept;

// Releases a block returned by AMalloc; `p` = 0 does nothing.
// REQUIRES: `p` is 0 or a block from AMalloc not yet released.
void AFree(intptr_t p) noexcept;

// Read…: returns the value stored little-endian at address *pt (any alignment) and advances *pt
// past it (by 4, 4, 2, 1). Peek…: the same without advancing. Write…: stores `val` at *pt and
// advances. Address arithmetic wraps.
// REQUIRES: the bytes at *pt are memory that the caller owns.
float ReadFloat(intptr_t* pt) noexcept;
int32_t ReadLong(intptr_t* pt) noexcept;
int16_t ReadInteger(intptr_t* pt) noexcept;
uint8_t ReadByte(intptr_t* pt) noexcept;
float PeekFloat(intptr_t* pt) noexcept;
int32_t PeekLong(intptr_t* pt) noexcept;
int16_t PeekInteger(intptr_t* pt) noexcept;
uint8_t PeekByte(intptr_t* pt) noexcept;
void WriteFloat(intptr_t* pt, float val) noexcept;
void WriteLong(intptr_t* pt, int32_t val) noexcept;
void WriteInteger(intptr_t* pt, int16_t val) noexcept;
void WriteByte(intptr_t* pt, uint8_t val) noexcept;

}  // extern "C"

}  // namespace orvane3
