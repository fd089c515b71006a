#include "engine/core/Memoria.h"

#include <bit>

#include "engine/core/RawMemory.h"
#include "platform/AlignedMemory.h"

namespace orvane3 {

namespace {

template <typename T>
T ReadAt(intptr_t* pt) noexcept {
  // Load before advancing, as both use *pt: with *pt at 100, an int16_t comes from bytes 100 and
  // 101 and *pt ends at 102.
  T value = raw::Load<T>(*pt);
  *pt = raw::Advance(*pt, sizeof(T));
  return value;
}

template <typename T>
void WriteAt(intptr_t* pt, T value) noexcept {
  raw::Store(*pt, value);
  *pt = raw::Advance(*pt, sizeof(T));
}

}  // namespace

extern "C" {

intptr_t AMalloc(int32_t size, int32_t a) noexcept {
  if (size < 0 || a <= 0 || !std::has_single_bit(static_cast<uint32_t>(a))) return 0;
  // A zero-byte request still gets a block of its own, so that 0 always means failure.
  return reinterpret_cast<intptr_t>(
      platform::AlignedAlloc(static_cast<size_t>(size), static_cast<size_t>(a)));
}

void AFree(intptr_t p) noexcept { platform::AlignedFree(reinterpret_cast<void*>(p)); }

float ReadFloat(intptr_t* pt) noexcept { return ReadAt<float>(pt); }
int32_t ReadLong(intptr_t* pt) noexcept { return ReadAt<int32_t>(pt); }
int16_t ReadInteger(intptr_t* pt) noexcept { return ReadAt<int16_t>(pt); }
uint8_t ReadByte(intptr_t* pt) noexcept { return ReadAt<uint8_t>(pt); }

float PeekFloat(intptr_t* pt) noexcept { return raw::Load<float>(*pt); }
int32_t PeekLong(intptr_t* pt) noexcept { return raw::Load<int32_t>(*pt); }
int16_t PeekInteger(intptr_t* pt) noexcept { return raw::Load<int16_t>(*pt); }
uint8_t PeekByte(intptr_t* pt) noexcept { return raw::Load<uint8_t>(*pt); }

void WriteFloat(intptr_t* pt, float val) noexcept { WriteAt(pt, val); }
void WriteLong(intptr_t* pt, int32_t val) noexcept { WriteAt(pt, val); }
void WriteInteger(intptr_t* pt, int16_t val) noexcept { WriteAt(pt, val); }
void WriteByte(intptr_t* pt, uint8_t val) noexcept { WriteAt(pt, val); }

}  // extern "C"

}  // namespace orvane3
