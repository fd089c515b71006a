/*
 * Checks the lookup of single names and of whole paths against real files in a temporary folder.
 * The second test needs names that differ only in case to exist side by side, so it first counts
 * the entries it made and skips itself where they merged into one.
 */
#include "platform/os/CaseInsensitivePath.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

TEST(CaseInsensitivePath, FindsEntriesWhateverTheirCase) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path() / "Graficos");
  std::ofstream(dir.path() / "Graficos" / "Graficos.VDR") << "x";

  EXPECT_EQ(FindIgnoringCase(dir.path(), "GRAFICOS"), dir.path() / "Graficos");
  EXPECT_EQ(FindIgnoringCase(dir.path(), "nothing"), std::nullopt);
  // A folder that cannot be read gives nullopt, not an exception.
  EXPECT_EQ(FindIgnoringCase(dir.path() / "missing", "x"), std::nullopt);
  EXPECT_EQ(ResolveIgnoringCase(dir.path(), "graficos/graficos.vdr"),
            dir.path() / "Graficos" / "Graficos.VDR");
  // Past the first missing component, names are kept as given.
  EXPECT_EQ(ResolveIgnoringCase(dir.path(), "graficos/Nuevo/a.BMP"),
            dir.path() / "Graficos" / "Nuevo" / "a.BMP");
}

TEST(CaseInsensitivePath, ExactMatchWinsThenByteOrder) {
  TempFolder dir;
  std::ofstream(dir.path() / "a.bmp") << "1";
  std::ofstream(dir.path() / "A.BMP") << "2";
  std::ofstream(dir.path() / "A.bmp") << "3";
  if (std::distance(std::filesystem::directory_iterator(dir.path()), {}) == 1) {
    GTEST_SKIP() << "this file system ignores case: the three names are one file";
  }
  EXPECT_EQ(FindIgnoringCase(dir.path(), "a.bmp"), dir.path() / "a.bmp");
  // No entry is spelled a.BMP, so all three match by letters alone; capitals come before small
  // letters in byte order, which puts A.BMP ahead of A.bmp and a.bmp.
  EXPECT_EQ(FindIgnoringCase(dir.path(), "a.BMP"), dir.path() / "A.BMP");
}

}  // namespace
}  // namespace platform
