#include "engine/core/MStream.h"

#include "engine/core/RawMemory.h"

namespace orvane3 {

namespace {

// The stream's base and current address: library-wide state, kept only here.
intptr_t msPuntero = 0;
intptr_t msCursor = 0;

// Loads before advancing, so the value comes from the old cursor position.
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

void msSetPuntero(intptr_t Puntero) noexcept {
  msPuntero = Puntero;
  msCursor = Puntero;
}

intptr_t msGetPuntero() noexcept { return msPuntero; }

void msSetCursor(int32_t Puntero) noexcept { msCursor = raw::Advance(msPuntero, Puntero); }

int32_t msGetCursor() noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(msCursor) -
                                                    static_cast<uintptr_t>(msPuntero)));
}

float msReadFloat() noexcept { return ReadAtCursor<float>(); }
int32_t msReadLong() noexcept { return ReadAtCursor<int32_t>(); }
int16_t msReadInteger() noexcept { return ReadAtCursor<int16_t>(); }
uint8_t msReadByte() noexcept { return ReadAtCursor<uint8_t>(); }

float msPeekFloat() noexcept { return raw::Load<float>(msCursor); }
int32_t msPeekLong() noexcept { return raw::Load<int32_t>(msCursor); }
int16_t msPeekInteger() noexcept { return raw::Load<int16_t>(msCursor); }
uint8_t msPeekByte() noexcept { return raw::Load<uint8_t>(msCursor); }

void msWriteFloat(float val) noexcept { WriteAtCursor(val); }
void msWriteLong(int32_t val) noexcept { WriteAtCursor(val); }
void msWriteInteger(int16_t val) noexcept { WriteAtCursor(val); }
void msWriteByte(uint8_t val) noexcept { WriteAtCursor(val); }

}  // extern "C"

}  // namespace orvane3
