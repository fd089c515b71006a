#include "platform/crypto/OverlappedSha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr size_t kBlock = OverlappedSha256::kBlockSize;
constexpr size_t kRing = OverlappedSha256::kBlocks * kBlock;

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Piece sizes around the block's edges and streams longer than all the blocks together, so that
// the feeding side waits for the worker.
TEST(OverlappedSha256Test, GivesSha256OfTheSameBytesHoweverTheyArePieced) {
  const struct {
    size_t length;
    std::vector<size_t> pieces;  // repeated until the stream is fed
  } cases[] = {
      {0, {1}},
      {1, {1}},
      {kBlock - 1, {kBlock - 1}},
      {kBlock, {kBlock}},
      {kBlock + 1, {kBlock + 1}},
      {3 * kRing + 12345, {16384}},
      {3 * kRing + 7, {1, 63, 4095, kBlock - 3, 3 * kBlock + 5}},
      {2 * kRing, {kRing + 1}},
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes(c.length);
    OverlappedSha256 h;
    size_t done = 0;
    for (size_t i = 0; done < bytes.size(); ++i) {
      const size_t n = std::min(c.pieces[i % c.pieces.size()], bytes.size() - done);
      h.Update(std::string_view(bytes).substr(done, n));
      done += n;
    }
    EXPECT_EQ(h.Final(), Sha256Of(bytes)) << c.length << " bytes";
  }
}

// A stream given up at any point (an exception, a cancelled download) ends its worker: the
// destructor returns, with blocks queued, one being filled, or none fed at all.
TEST(OverlappedSha256Test, AnAbandonedStreamEndsItsWorker) {
  const std::string bytes = Bytes(kRing + kBlock / 2);
  for (const size_t fed : {size_t{0}, kBlock / 2, kRing, bytes.size()}) {
    OverlappedSha256 h;
    h.Update(std::string_view(bytes).substr(0, fed));
  }
}

}  // namespace
}  // namespace platform
