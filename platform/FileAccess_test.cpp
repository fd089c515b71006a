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

TEST(RealFileAccess, AnOwnFileIsCreatedOrOpenedButNeverAnotherNameOfAFileElsewhere) {
  TempFolder dir;
  std::ofstream(dir.path() / "ajeno", std::ios::binary) << "ajeno";
  std::filesystem::create_hard_link(dir.path() / "ajeno", dir.path() / "propio");
  try {
    RealFileAccess().Open(dir.path() / "propio", OpenMode::kReadWriteCreateOwn);
    ADD_FAILURE() << "a second name of another file was opened for writing";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("tiene otros nombres"), std::string::npos) << e.what();
  }
  std::filesystem::remove(dir.path() / "propio");
  // Alone again, the file is the updater's own; a missing one is created.
  for (const char* name : {"ajeno", "nuevo"}) {
    auto file = RealFileAccess().Open(dir.path() / name, OpenMode::kReadWriteCreateOwn);
    file->WriteAt(0, Bytes("escrito"));
    EXPECT_EQ(file->Size(), 7u) << name;
  }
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
