/*
 * Reads and writes typed values one after another at raw memory addresses, through plain C
 * functions. Setting the base also puts the cursor there; each read or write then moves the cursor
 * on by the value's width, while a peek leaves it. All callers share this one base and cursor, and
 * no block length is kept, so staying inside the block is up to the caller.
 */
#include "engine/helpers/MStream.h"

#include "engine/helpers/RawMemory.h"

namespace orvane3 {

namespace {

// The stream's base and current address: library-wide state, kept only here.
intptr_t msPuntero = 0;
// An absolute address; the offsets callers see are worked out against msPuntero.
intptr_t msCursor = 0;

template <typename T>
T ReadAtCursor() noexcept {
  T value = raw::Load<T>(msCursor);
  msCursor = raw::Advance(msCursor, sizeof(T));
  return value;
}

template <typename T>
void WriteAtCursor(T value) noexcept {
  raw::Store(msCursor, value);
  msCursor = raw::Advance(msCursor, sizeof(T));
}

}  // namespace

extern "C" {

void PLATFORM_STDCALL msSetPuntero(intptr_t Puntero) noexcept {
  msPuntero = Puntero;
  msCursor = Puntero;
}

intptr_t PLATFORM_STDCALL msGetPuntero() noexcept { return msPuntero; }

// Counts from the base, not from the current cursor, and may be negative.
void PLATFORM_STDCALL msSetCursor(int32_t Puntero) noexcept { msCursor = raw::Advance(msPuntero, Puntero); }

int32_t PLATFORM_STDCALL msGetCursor() noexcept {
  // Subtracting as unsigned makes wrap-around well defined, where a signed overflow would not be;
  // the low 32 bits are then taken as the signed offset.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(msCursor) -
                                                    static_cast<uintptr_t>(msPuntero)));
}

float PLATFORM_STDCALL msReadFloat() noexcept { return ReadAtCursor<float>(); }
// Long means 32 bits here and Integer 16.
int32_t PLATFORM_STDCALL msReadLong() noexcept { return ReadAtCursor<int32_t>(); }
int16_t PLATFORM_STDCALL msReadInteger() noexcept { return ReadAtCursor<int16_t>(); }
uint8_t PLATFORM_STDCALL msReadByte() noexcept { return ReadAtCursor<uint8_t>(); }

float PLATFORM_STDCALL msPeekFloat() noexcept { return raw::Load<float>(msCursor); }
int32_t PLATFORM_STDCALL msPeekLong() noexcept { return raw::Load<int32_t>(msCursor); }
int16_t PLATFORM_STDCALL msPeekInteger() noexcept { return raw::Load<int16_t>(msCursor); }
uint8_t PLATFORM_STDCALL msPeekByte() noexcept { return raw::Load<uint8_t>(msCursor); }

void PLATFORM_STDCALL msWriteFloat(float val) noexcept { WriteAtCursor(val); }
void PLATFORM_STDCALL msWriteLong(int32_t val) noexcept { WriteAtCursor(val); }
void PLATFORM_STDCALL msWriteInteger(int16_t val) noexcept { WriteAtCursor(val); }
void PLATFORM_STDCALL msWriteByte(uint8_t val) noexcept { WriteAtCursor(val); }

}  // extern "C"

}  // namespace orvane3
