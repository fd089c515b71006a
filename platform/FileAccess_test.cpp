/*
 * Runs the real implementation against a temporary folder. The first test takes one file through
 * creation, writing, shortening, reopening and deletion, each step relying on the length the one
 * before left. The second checks the error number and the exact Spanish text.
 */
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/TempFolder.h"

namespace platform {
namespace {

std::span<const std::byte> Bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(RealFileAccess, ReadsAndWritesByPosition) {
  TempFolder dir;
  const auto path = dir.path() / "a.bin";
  FileAccess& fs = RealFileAccess();
  EXPECT_FALSE(fs.Exists(path));
  {
    auto file = fs.Open(path, OpenMode::kReadWriteCreate);
    file->WriteAt(2, Bytes("abc"));
    EXPECT_EQ(file->Size(), 5u);
    std::byte buf[8];
    ASSERT_EQ(file->ReadAt(0, buf), 5u);  // ends early at the end of the file
    // Writing at 2 in an empty file leaves a gap that reads as zeros: 2 + 3 = 5 bytes.
    EXPECT_EQ(Text(std::span(buf, 5)), std::string("\0\0abc", 5));
    file->Truncate(3);
    file->Sync();
    // Only 3 bytes are left for a buffer of 8, so the short read becomes an error.
    EXPECT_THROW(ReadExactlyAt(*file, 0, buf), FileError);
  }
  fs.SyncFolder(dir.path());
  // Opening without truncation keeps the content.
  auto again = fs.Open(path, OpenMode::kReadWriteCreate);
  EXPECT_EQ(again->Size(), 3u);
  // The file is still open in again; its name goes at once all the same.
  fs.Remove(path);
  EXPECT_FALSE(fs.Exists(path));
}

TEST(RealFileAccess, FailuresSayInSpanishWhatFailed) {
  TempFolder dir;
  FileAccess& fs = RealFileAccess();
  try {
    fs.Open(dir.path() / "missing", OpenMode::kRead);
    FAIL() << "opened a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              "no se pudo abrir el archivo " + (dir.path() / "missing").string() + ": no existe");
  }
  EXPECT_THROW(fs.Remove(dir.path() / "missing"), FileError);
  // A folder is refused even for reading.
  EXPECT_THROW(fs.Open(dir.path(), OpenMode::kRead), FileError);
  // Creating makes the file only, not its missing parent folder.
  EXPECT_THROW(fs.Open(dir.path() / "no" / "a", OpenMode::kReadWriteCreate), FileError);
}

}  // namespace
}  // namespace platform
