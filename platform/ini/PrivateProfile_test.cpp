/*
 * Runs the read and write functions against real files in a temporary folder. Reads are checked
 * over the whole buffer and writes over the whole file, so a stray byte fails a test as surely as
 * a wrong value.
 */
#include "platform/ini/PrivateProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

// The buffer starts full of '*' and is returned entire, so that callers see which places were left
// untouched. Expected strings therefore hold a NUL and need an explicit length.
std::string Get(const std::filesystem::path& file, const char* section, const char* key, size_t size = 64) {
  std::string buffer(size, '*');
  uint32_t n = GetPrivateProfileStringA(section, key, "def", std::span<char>(buffer), file);
  EXPECT_EQ(buffer[n], '\0');
  return buffer;
}

TEST(PrivateProfile, ReadCopiesIntoTheBufferLikeThePlatform) {
  TempFolder dir;
  std::ofstream(dir.path() / "a.ini") << "[S]\nk=hello\n";
  // Five letters and the NUL leave two of the eight places as they were.
  EXPECT_EQ(Get(dir.path() / "A.INI", "s", "K", 8), std::string("hello\0**", 8));
  EXPECT_EQ(Get(dir.path() / "a.ini", "S", "k", 4), std::string("hel\0", 4));
  EXPECT_EQ(Get(dir.path() / "a.ini", "S", "missing", 5), std::string("def\0*", 5));
  EXPECT_EQ(Get(dir.path() / "none.ini", "S", "k", 5), std::string("def\0*", 5));
}

TEST(PrivateProfile, WriteReplacesTheFileAtomically) {
  TempFolder dir;
  const auto file = dir.path() / "x.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", file));
  // The other spelling must land in x.ini: on a case-sensitive file system a second file would
  // raise the count below to 2.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "j", "2", dir.path() / "X.INI"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[S]\r\nk=1\r\nj=2\r\n");
  // Nothing but the file itself is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "bad=key", "1", file));
  // A missing folder is not created; the write fails.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", dir.path() / "missing" / "x.ini"));
}

TEST(PrivateProfile, AWriteThroughASymbolicLinkReplacesTheFileItNames) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path() / "real");
  std::ofstream(dir.path() / "real" / "x.ini") << "[S]\nk=1\n";
  std::error_code no_links;
  std::filesystem::create_symlink(dir.path() / "real" / "x.ini", dir.path() / "x.ini", no_links);
  if (no_links) GTEST_SKIP() << "no symbolic links here: " << no_links.message();
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", dir.path() / "x.ini"));
  // The link must survive: replacing the link itself would leave the real file with its old value.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "x.ini"));
  std::ifstream in(dir.path() / "real" / "x.ini", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[S]\nk=2\n");
}

}  // namespace
}  // namespace platform
