#include "platform/os/FolderWalk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Every entry the walk reports, by its path below `root` ("a/b"), with its depth and kind.
using Seen = std::map<std::string, std::pair<int, EntryKind>>;

Seen Walk(const fs::path& root, const std::function<bool(const FolderEntry&)>& enter = nullptr) {
  Seen seen;
  WalkFolder(root, [&](const FolderEntry& e) {
    seen[e.path.lexically_relative(root).generic_string()] = {e.depth, e.kind};
    return enter ? enter(e) : true;
  });
  return seen;
}

TEST(WalkFolder, ReportsEveryEntryWithItsDepthAndKindAndEntersOnlyWhatItIsAskedTo) {
  TempFolder dir;
  const fs::path r = dir.path();
  fs::create_directories(r / "Graficos" / "Sub");
  fs::create_directories(r / "TMP");
  fs::create_directories(r / "Fuera");
  std::ofstream(r / "Configs.ini") << "x";
  std::ofstream(r / "Graficos" / "Graficos.VDR") << "x";
  std::ofstream(r / "Graficos" / "Sub" / "a.bmp") << "x";
  std::ofstream(r / "TMP" / "1.bmp") << "x";
  std::ofstream(r / "Fuera" / "ajeno.txt") << "x";
  std::error_code ec;
  fs::create_directory_symlink(r / "Fuera", r / "Graficos" / "Enlace", ec);
  const bool links = !ec;  // a Windows account may not be allowed to make one

  Seen expected = {
      {"Configs.ini", {0, EntryKind::kFile}},        {"Fuera", {0, EntryKind::kFolder}},
      {"Fuera/ajeno.txt", {1, EntryKind::kFile}},    {"Graficos", {0, EntryKind::kFolder}},
      {"Graficos/Graficos.VDR", {1, EntryKind::kFile}}, {"Graficos/Sub", {1, EntryKind::kFolder}},
      {"Graficos/Sub/a.bmp", {2, EntryKind::kFile}}, {"TMP", {0, EntryKind::kFolder}},
      {"TMP/1.bmp", {1, EntryKind::kFile}},
  };
  // A link is reported as one and never followed: Fuera's file is not seen through it.
  if (links) expected["Graficos/Enlace"] = {1, EntryKind::kLink};
  EXPECT_EQ(Walk(r), expected);

  // A folder the visitor declines is reported but not entered.
  const Seen pruned = Walk(r, [](const FolderEntry& e) { return e.path.filename() != "Graficos"; });
  EXPECT_EQ(pruned.count("Graficos"), 1u);
  EXPECT_EQ(pruned.count("Graficos/Graficos.VDR"), 0u);
  EXPECT_EQ(pruned.count("TMP/1.bmp"), 1u);

  // The visitor may remove what it is given; the walk goes on to the rest.
  Walk(r, [](const FolderEntry& e) {
    if (e.kind == EntryKind::kFile) fs::remove(e.path);
    return true;
  });
  EXPECT_FALSE(fs::exists(r / "Graficos" / "Sub" / "a.bmp"));
  EXPECT_FALSE(fs::exists(r / "TMP" / "1.bmp"));
  EXPECT_FALSE(fs::exists(r / "Configs.ini"));
  EXPECT_TRUE(fs::exists(r / "Fuera") && fs::is_empty(r / "Fuera"));

  EXPECT_TRUE(Walk(r / "falta").empty());
}

}  // namespace
}  // namespace platform
