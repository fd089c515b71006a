#include "engine/helpers/Memoria.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace orvane3 {
namespace {

intptr_t At(unsigned char* p) { return reinterpret_cast<intptr_t>(p); }

#if defined(__i386__)
constexpr bool kFloatResultInX87 = true;
#else
constexpr bool kFloatResultInX87 = false;
#endif

TEST(Memoria, AlignedAllocation) {
  struct Case {
    int32_t size, a;
    bool succeeds;
  };
  const Case cases[] = {{100, 16, true},  {100, 1, true},    {100, 2, true},    {3, 4096, true},
                        {0, 8, true},     {-1, 16, false},   {100, 0, false},   {100, 3, false},
                        {100, 24, false}, {100, -16, false}, {100, INT32_MIN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " aligned to " << c.a);
    const intptr_t block = AMalloc(c.size, c.a);
    if (!c.succeeds) {
      EXPECT_EQ(block, 0);
      continue;
    }
    ASSERT_NE(block, 0);
    EXPECT_EQ(block % c.a, 0);
    std::memset(reinterpret_cast<void*>(block), 0xAB, static_cast<size_t>(c.size));  // all of it is ours
    AFree(block);
  }
  AFree(0);
}

TEST(Memoria, ReadsEveryKindAtUnalignedAddresses) {
  // 1.5f, -2 as a long, -2 as a short, 255, each starting at an odd address.
  unsigned char bytes[] = {0x99, 0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x99};
  intptr_t pt = At(bytes + 1);
  EXPECT_EQ(PeekFloat(&pt), 1.5f);
  EXPECT_EQ(pt, At(bytes + 1));
  EXPECT_EQ(ReadFloat(&pt), 1.5f);
  EXPECT_EQ(pt, At(bytes + 5));
  EXPECT_EQ(PeekLong(&pt), -2);
  EXPECT_EQ(ReadLong(&pt), -2);
  EXPECT_EQ(pt, At(bytes + 9));
  EXPECT_EQ(PeekInteger(&pt), -2);
  EXPECT_EQ(ReadInteger(&pt), -2);
  EXPECT_EQ(pt, At(bytes + 11));
  EXPECT_EQ(PeekByte(&pt), 255);
  EXPECT_EQ(ReadByte(&pt), 255);
  EXPECT_EQ(pt, At(bytes + 12));
}

TEST(Memoria, LittleEndianAndBitsUnchanged) {
  unsigned char bytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x80, 0x7F};
  intptr_t pt = At(bytes + 1);
  EXPECT_EQ(PeekLong(&pt), 0x04030201);
  EXPECT_EQ(PeekInteger(&pt), 0x0201);
  pt = At(bytes + 5);
  // A signalling not-a-number keeps its payload: a read is not a conversion. On 32-bit x86 a float
  // result comes back in an x87 register, and loading it there sets the quiet bit, as it did for
  // the library's original clients; nothing else of the bits changes.
  constexpr uint32_t returned = kFloatResultInX87 ? 0x7FC00001u : 0x7F800001u;
  EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(&pt)), returned);
  EXPECT_EQ(pt, At(bytes + 9));
}

TEST(Memoria, WritesEveryKindAtUnalignedAddresses) {
  unsigned char bytes[16];
  std::memset(bytes, 0x99, sizeof bytes);
  intptr_t pt = At(bytes + 1);
  WriteFloat(&pt, 1.5f);
  EXPECT_EQ(pt, At(bytes + 5));
  WriteLong(&pt, -2);
  EXPECT_EQ(pt, At(bytes + 9));
  WriteInteger(&pt, 0x1234);
  EXPECT_EQ(pt, At(bytes + 11));
  WriteByte(&pt, 0xAB);
  EXPECT_EQ(pt, At(bytes + 12));
  const unsigned char expected[16] = {0x99, 0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0xFF,
                                      0xFF, 0x34, 0x12, 0xAB, 0x99, 0x99, 0x99, 0x99};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

}  // namespace
}  // namespace orvane3
