#include "platform/zip/ExtractionRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

// Records of 0 to 40 bytes, any byte value, many of them equal in their first byte.
std::vector<std::string> RandomRecords(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> out(count);
  for (std::string& r : out) {
    r.resize(random() % 41);
    for (char& c : r) c = static_cast<char>(random());
    if (!r.empty()) r[0] = static_cast<char>(random() % 4);
  }
  return out;
}

bool FirstByteBefore(std::string_view a, std::string_view b) {
  return (a.empty() ? -1 : static_cast<uint8_t>(a[0])) < (b.empty() ? -1 : static_cast<uint8_t>(b[0]));
}

class ExtractionRecordsTest : public ::testing::Test {
 protected:
  // The scratch files, counted; each is opened in the test's folder.
  ScratchMaker Scratch() {
    return [this] {
      ++made_;
      return OpenScratchFile(folder_.path());
    };
  }
  TempFolder folder_;
  int made_ = 0;
};

// Memory limits from "everything in memory" to "almost every record in the file": the records
// come back byte for byte and in order, from any position, as often as asked.
TEST_F(ExtractionRecordsTest, ASpoolGivesBackWhatWasAppendedWhereverItIsHeld) {
  const std::vector<std::string> records = RandomRecords(3000, 1);
  for (const size_t memory : {size_t{1} << 20, size_t{4096}, size_t{1}}) {
    RecordSpool spool(Scratch(), memory);
    std::vector<uint64_t> at;
    for (const std::string& r : records) {
      at.push_back(spool.end());
      spool.Append(r);
    }
    for (int round = 0; round < 2; ++round) {
      RecordSpool::Reader reader(spool);
      std::string got;
      for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(reader.Next(got)) << memory << " " << i;
        ASSERT_EQ(got, records[i]) << memory << " " << i;
      }
      EXPECT_FALSE(reader.Next(got));
    }
    RecordSpool::Reader middle(spool, at[1000], at[1003], 7);
    std::string got;
    for (size_t i = 1000; i < 1003; ++i) {
      ASSERT_TRUE(middle.Next(got));
      EXPECT_EQ(got, records[i]);
    }
    EXPECT_FALSE(middle.Next(got));
  }
  EXPECT_EQ(made_, 2) << "only the spools whose memory filled make a scratch file";
}

// Sorted runs in memory alone and merged from the scratch file: the order of a stable sort, so
// that records equal under the order keep the order they were added in.
TEST_F(ExtractionRecordsTest, SortedRecordsComeOutInStableOrderWhateverTheMemory) {
  const std::vector<std::string> records = RandomRecords(5000, 2);
  std::vector<std::string> expected = records;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return FirstByteBefore(a, b); });
  for (const size_t memory : {size_t{1} << 20, size_t{2048}, size_t{64}}) {
    SortedRecords sorted(FirstByteBefore, Scratch(), memory);
    for (const std::string& r : records) sorted.Add(r);
    std::vector<std::string> got;
    sorted.Merge([&](std::string_view r) {
      got.emplace_back(r);
      return true;
    });
    EXPECT_EQ(got, expected) << memory;
  }
  SortedRecords stopped(FirstByteBefore, Scratch(), 64);
  for (const std::string& r : records) stopped.Add(r);
  int seen = 0;
  stopped.Merge([&](std::string_view) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
}

TEST_F(ExtractionRecordsTest, AScratchFileLeavesNothingBehind) {
  {
    const std::unique_ptr<File> scratch = OpenScratchFile(folder_.path());
    const std::string data(100000, 'x');
    scratch->WriteAt(0, std::as_bytes(std::span<const char>(data.data(), data.size())));
    EXPECT_EQ(scratch->Size(), data.size());
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

}  // namespace
}  // namespace platform
