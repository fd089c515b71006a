/*
 * Runs the target folder operations against a real folder on disk and checks the outcome both
 * through the interface and through the standard library. Each fixture test starts from a fresh
 * tree holding a file, a subfolder, a link to a folder outside and a dangling link. Folder numbers
 * flow from OpenFolder and MakeFolder into later calls, starting from 0, the opened root.
 */
#include "platform/zip/TargetFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::byte> Bytes(std::string_view s) { return std::as_bytes(std::span(s.data(), s.size())); }

class TargetFolderTest : public ::testing::Test {
 protected:
  TargetFolderTest() {
    fs::create_directories(scratch.path() / "root" / "Sub");
    fs::create_directories(scratch.path() / "outside");
    std::ofstream(scratch.path() / "root" / "viejo.txt") << "viejo";
    fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "root" / "enlace");
    fs::create_symlink(scratch.path() / "outside" / "nada", scratch.path() / "root" / "colgante");
    // Starts as a non-zero value, so the check below passes only if a successful open really sets
    // it to 0.
    int error = -1;
    folder = OpenTargetFolder(scratch.path() / "root", error);
    EXPECT_EQ(error, 0);
  }

  // Declared before `folder`, so it is destroyed after it: the open descriptors are closed first.
  TempFolder scratch;
  std::unique_ptr<TargetFolder> folder;
};

TEST_F(TargetFolderTest, LooksWithoutFollowingAndListsEveryName) {
  ASSERT_TRUE(folder);
  // "colgante" must be a Link although its target does not exist. "VIEJO.TXT" is Missing only on a
  // file system that tells upper case from lower.
  const std::vector<std::pair<std::string, NodeKind>> cases = {
      {"viejo.txt", NodeKind::File}, {"Sub", NodeKind::Folder}, {"enlace", NodeKind::Link},
      {"colgante", NodeKind::Link},  {"VIEJO.TXT", NodeKind::Missing}};
  for (const auto& [name, kind] : cases) {
    NodeInfo info;
    EXPECT_EQ(folder->Look(0, name, info), 0) << name;
    EXPECT_EQ(info.kind, kind) << name;
  }
  std::set<std::string> names;
  EXPECT_EQ(folder->List(0, [&](std::string_view n) { names.emplace(n); }), 0);
  EXPECT_EQ(names, (std::set<std::string>{"Sub", "colgante", "enlace", "viejo.txt"}));
}

TEST_F(TargetFolderTest, NeverGoesThroughOrOverALink) {
  ASSERT_TRUE(folder);
  FolderId id = 0;
  // Only failure is checked, since systems differ in the error number for a link opened with
  // O_NOFOLLOW and O_DIRECTORY.
  EXPECT_NE(folder->OpenFolder(0, "enlace", id), 0);
  EXPECT_NE(folder->OpenFolder(0, "viejo.txt", id), 0);
  std::unique_ptr<TargetFile> file;
  // An exclusive create refuses an existing name, a dangling link included (it would create the
  // file the link names, outside).
  EXPECT_EQ(folder->CreateFile(0, "colgante", 0644, file), EEXIST);
  EXPECT_EQ(folder->CreateFile(0, "viejo.txt", 0644, file), EEXIST);
  EXPECT_EQ(folder->MakeFolder(0, "Sub", id), EEXIST);
  EXPECT_TRUE(fs::is_empty(scratch.path() / "outside"));
}

TEST_F(TargetFolderTest, WritesATemporaryAndPutsItInPlace) {
  ASSERT_TRUE(folder);
  FolderId sub = 0, nuevo = 0;
  ASSERT_EQ(folder->OpenFolder(0, "Sub", sub), 0);
  ASSERT_EQ(folder->MakeFolder(sub, "Nuevo", nuevo), 0);
  std::unique_ptr<TargetFile> file;
  ASSERT_EQ(folder->CreateFile(nuevo, ".t", 0600, file), 0);
  // Written out of order: "hola " fills bytes 0 to 4, so "mundo" belongs at offset 5.
  EXPECT_EQ(file->Write(Bytes("mundo"), 5), 0);
  EXPECT_EQ(file->Write(Bytes("hola "), 0), 0);
  // The file was created with 0600; Finish sets 0640 exactly, whatever the umask.
  EXPECT_EQ(file->Finish(1'600'000'000, 0640), 0);
  ASSERT_EQ(folder->Replace(nuevo, ".t", "a.txt"), 0);
  const fs::path a = scratch.path() / "root" / "Sub" / "Nuevo" / "a.txt";
  EXPECT_EQ(Read(a), "hola mundo");
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms(0640));
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1'600'000'000);

  // Over an existing file, which a reader holding it open keeps.
  std::ifstream in_use(scratch.path() / "root" / "viejo.txt", std::ios::binary);
  ASSERT_EQ(folder->CreateFile(0, ".u", 0644, file), 0);
  EXPECT_EQ(file->Write(Bytes("nuevo"), 0), 0);
  EXPECT_EQ(file->Finish(std::nullopt, std::nullopt), 0);
  ASSERT_EQ(folder->Replace(0, ".u", "viejo.txt"), 0);
  EXPECT_EQ(Read(scratch.path() / "root" / "viejo.txt"), "nuevo");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in_use), {}), "viejo");

  // The file goes first, because RemoveFolder takes only an empty folder.
  EXPECT_EQ(folder->RemoveFile(nuevo, "a.txt"), 0);
  EXPECT_EQ(folder->RemoveFolder(sub, "Nuevo"), 0);
  EXPECT_FALSE(fs::exists(scratch.path() / "root" / "Sub" / "Nuevo"));
}

TEST(TargetFolderOpen, AMissingFolderFailsWithTheReason) {
  TempFolder scratch;
  int error = 0;
  EXPECT_FALSE(OpenTargetFolder(scratch.path() / "falta", error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace platform
