/*
 * Hands out aligned blocks and gives typed access to raw memory through a cursor, an address held
 * in the caller's own variable. Read and Write calls go through ReadAt and WriteAt, which move the
 * cursor past the value, while Peek calls load directly and leave it where it was. The caller must
 * keep the cursor inside its buffer.
 */
#include "engine/helpers/Memoria.h"

#include <bit>

#include "engine/helpers/RawMemory.h"
#include "platform/os/AlignedMemory.h"

namespace orvane3 {

namespace {

template <typename T>
T ReadAt(intptr_t* pt) noexcept {
  T value = raw::Load<T>(*pt);
  *pt = raw::Advance(*pt, sizeof(T));
  return value;
}

// T follows the type of the argument, so the exported signatures decide the step: 2 bytes for
// WriteInteger, 4 for WriteLong.
template <typename T>
void WriteAt(intptr_t* pt, T value) noexcept {
  raw::Store(*pt, value);
  *pt = raw::Advance(*pt, sizeof(T));
}

}  // namespace

extern "C" {

intptr_t PLATFORM_STDCALL AMalloc(int32_t size, int32_t a) noexcept {
  // The sign test on a is needed beside the power-of-two test: INT32_MIN becomes 0x80000000 as
  // unsigned, which has a single bit and would pass.
  if (size < 0 || a <= 0 || !std::has_single_bit(static_cast<uint32_t>(a))) return 0;
  // A zero-byte request still gets a block of its own, so that 0 always means failure.
  return reinterpret_cast<intptr_t>(
      platform::AlignedAlloc(static_cast<size_t>(size), static_cast<size_t>(a)));
}

void PLATFORM_STDCALL AFree(intptr_t p) noexcept { platform::AlignedFree(reinterpret_cast<void*>(p)); }

float PLATFORM_STDCALL ReadFloat(intptr_t* pt) noexcept { return ReadAt<float>(pt); }
int32_t PLATFORM_STDCALL ReadLong(intptr_t* pt) noexcept { return ReadAt<int32_t>(pt); }
int16_t PLATFORM_STDCALL ReadInteger(intptr_t* pt) noexcept { return ReadAt<int16_t>(pt); }
uint8_t PLATFORM_STDCALL ReadByte(intptr_t* pt) noexcept { return ReadAt<uint8_t>(pt); }

float PLATFORM_STDCALL PeekFloat(intptr_t* pt) noexcept { return raw::Load<float>(*pt); }
int32_t PLATFORM_STDCALL PeekLong(intptr_t* pt) noexcept { return raw::Load<int32_t>(*pt); }
int16_t PLATFORM_STDCALL PeekInteger(intptr_t* pt) noexcept { return raw::Load<int16_t>(*pt); }
uint8_t PLATFORM_STDCALL PeekByte(intptr_t* pt) noexcept { return raw::Load<uint8_t>(*pt); }

void PLATFORM_STDCALL WriteFloat(intptr_t* pt, float val) noexcept { WriteAt(pt, val); }
void PLATFORM_STDCALL WriteLong(intptr_t* pt, int32_t val) noexcept { WriteAt(pt, val); }
void PLATFORM_STDCALL WriteInteger(intptr_t* pt, int16_t val) noexcept { WriteAt(pt, val); }
void PLATFORM_STDCALL WriteByte(intptr_t* pt, uint8_t val) noexcept { WriteAt(pt, val); }

}  // extern "C"

}  // namespace orvane3
