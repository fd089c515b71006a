#include "testing/FaultyFileAccess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

std::span<const std::byte> Bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes "old" flushed, then "new!" unflushed, then creates b and deletes a without folder flush.
void Steps(FileAccess& fs, const std::filesystem::path& dir) {
  auto a = fs.Open(dir / "a", OpenMode::kReadWriteCreate);  // point 0
  a->WriteAt(0, Bytes("old"));                              // 1
  a->Sync();                                                // 2
  fs.SyncFolder(dir);                                       // 3
  a->WriteAt(0, Bytes("new!"));                             // 4
  auto b = fs.Open(dir / "b", OpenMode::kCreateTruncate);   // 5
  b->WriteAt(0, Bytes("bb"));                               // 6
  fs.Remove(dir / "a");                                     // 7
}

TEST(FaultyFileAccess, CountsEveryWriteAndFlushPoint) {
  TempFolder dir;
  FaultyFileAccess fs;
  Steps(fs, dir.path());
  ASSERT_EQ(fs.trace().size(), 8u);
  EXPECT_EQ(fs.trace()[2], "sync " + (dir.path() / "a").string());
  EXPECT_EQ(fs.trace()[7], "remove " + (dir.path() / "a").string());
}

TEST(FaultyFileAccess, FailsOnceOrFromThenOn) {
  TempFolder dir;
  FaultyFileAccess fs;
  fs.Arm(FaultyFileAccess::Fault::kFailOnce, 1);
  auto a = fs.Open(dir.path() / "a", OpenMode::kReadWriteCreate);
  EXPECT_THROW(a->WriteAt(0, Bytes("x")), FileError);
  a->WriteAt(0, Bytes("y"));
  EXPECT_EQ(a->Size(), 1u);

  fs.Arm(FaultyFileAccess::Fault::kFailFromThen, 1);
  a->Sync();
  EXPECT_THROW(a->WriteAt(0, Bytes("z")), FileError);
  EXPECT_THROW(a->Sync(), FileError);
  EXPECT_FALSE(fs.crashed());
  EXPECT_EQ(Slurp(dir.path() / "a"), "y");
}

TEST(FaultyFileAccess, CrashTearsTheWriteAndStopsEverything) {
  TempFolder dir;
  FaultyFileAccess fs;
  fs.Arm(FaultyFileAccess::Fault::kCrash, 4);
  EXPECT_THROW(Steps(fs, dir.path()), SimulatedCrash);
  EXPECT_TRUE(fs.crashed());
  EXPECT_EQ(Slurp(dir.path() / "a"), "ned");  // half of "new!" landed over "old"
  EXPECT_THROW(fs.Open(dir.path() / "a", OpenMode::kRead), SimulatedCrash);
}

TEST(FaultyFileAccess, CrashLosingUnflushedUndoesWhatWasNotFlushed) {
  TempFolder dir;
  FaultyFileAccess fs;
  fs.Arm(FaultyFileAccess::Fault::kCrashLosingUnflushed, 8);
  Steps(fs, dir.path());
  EXPECT_FALSE(fs.Exists(dir.path() / "a"));
  EXPECT_THROW(fs.SyncFolder(dir.path()), SimulatedCrash);
  // The deletion of a and the creation of b were never flushed, nor the second write to a.
  EXPECT_EQ(Slurp(dir.path() / "a"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b"));
}

}  // namespace
}  // namespace platform
