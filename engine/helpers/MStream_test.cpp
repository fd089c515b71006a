/*
 * Checks the stream's cursor arithmetic and the bytes it moves, using small local blocks whose
 * contents show which address was touched. The stream's state is library-wide and outlives a test,
 * so each test sets its own base before anything else. The expected values assume little-endian
 * storage.
 */
#include "engine/helpers/MStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace orvane3 {
namespace {

intptr_t At(unsigned char* p) { return reinterpret_cast<intptr_t>(p); }

TEST(MStream, OpenReadAndPeek) {
  unsigned char block[24];
  // Each byte holds its own index, so a value read tells where it came from: base 4 plus offset 8
  // gives bytes 0C to 0F.
  for (int i = 0; i < 24; ++i) block[i] = static_cast<unsigned char>(i);
  msSetPuntero(At(block + 4));
  EXPECT_EQ(msGetPuntero(), At(block + 4));
  EXPECT_EQ(msGetCursor(), 0);
  msSetCursor(8);
  EXPECT_EQ(msReadLong(), 0x0F0E0D0C);  // block[12 … 15]
  EXPECT_EQ(msGetCursor(), 12);
  EXPECT_EQ(msPeekLong(), 0x13121110);
  EXPECT_EQ(msGetCursor(), 12);
  EXPECT_EQ(msPeekInteger(), 0x1110);
  EXPECT_EQ(msPeekByte(), 0x10);
  EXPECT_EQ(msReadInteger(), 0x1110);
  EXPECT_EQ(msReadByte(), 0x12);
  EXPECT_EQ(msGetCursor(), 15);
  msSetCursor(-4);  // before the base
  EXPECT_EQ(msGetCursor(), -4);
  EXPECT_EQ(msPeekLong(), 0x03020100);
}

// The widths add up to 1 + 2 + 4 + 4 = 11, which fills the block after its first byte; that one
// must keep 0x99.
TEST(MStream, WritesAdvanceByTheirWidth) {
  unsigned char block[12];
  std::memset(block, 0x99, sizeof block);
  msSetPuntero(At(block + 1));
  msWriteByte(0xAB);
  msWriteInteger(-2);
  msWriteFloat(1.5f);  // lands at offset 3, unaligned
  EXPECT_EQ(msGetCursor(), 7);
  msWriteLong(0x11223344);
  EXPECT_EQ(msGetCursor(), 11);
  // −2 is stored as FE FF, and 1.5f, whose bits are 0x3FC00000, as 00 00 C0 3F.
  const unsigned char expected[12] = {0x99, 0xAB, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(block, expected, sizeof block), 0);
  msSetCursor(3);
  EXPECT_EQ(msPeekFloat(), 1.5f);
  EXPECT_EQ(msReadFloat(), 1.5f);
  EXPECT_EQ(msGetCursor(), 7);
  msSetCursor(1);
  EXPECT_EQ(msReadInteger(), -2);
}

TEST(MStream, SaveAndRestoreAroundASecondBlock) {
  unsigned char first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char second[8] = {};
  msSetPuntero(At(first));
  msSetCursor(5);
  const intptr_t savedBase = msGetPuntero();
  const int32_t savedCursor = msGetCursor();
  msSetPuntero(At(second));
  EXPECT_EQ(msGetCursor(), 0) << "a new base moves the cursor to its offset 0";
  msWriteLong(-1);
  // The base has to come back first: setting it resets the cursor to offset 0 and would undo a
  // cursor restored earlier.
  msSetPuntero(savedBase);
  msSetCursor(savedCursor);
  EXPECT_EQ(msReadByte(), 6);
  EXPECT_EQ(second[3], 0xFF);
}

TEST(MStream, AddressArithmeticWraps) {
  // Only addresses are computed here; nothing is read or written.
  msSetPuntero(INTPTR_MAX);
  // The address wraps past INTPTR_MAX to the negative end, yet its distance from the base is still
  // 16.
  msSetCursor(16);
  EXPECT_EQ(msGetCursor(), 16);
  msSetPuntero(INTPTR_MIN + 3);
  msSetCursor(-8);
  EXPECT_EQ(msGetCursor(), -8);
  msSetCursor(INT32_MIN);
  EXPECT_EQ(msGetCursor(), INT32_MIN);
  msSetPuntero(0);
}

}  // namespace
}  // namespace orvane3
