#include "updater/Limpieza.h"

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "updater/archive/ArchivoDePrueba.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Everything(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    out.push_back(it->path().lexically_relative(root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LimpiarTemporales, RemovesOnlyTheUpdatersOwnLeftovers) {
  platform::TempFolder dir, outside;
  const std::vector<std::string> ours = {
      "TMP/.12.BMP.part-a1B2c3", "TMP/.x.zip.part-ZZZZZZ", ".unzip-1-2-3.tmp",
      "Graficos/.unzip-123-4567890-12.tmp", "Graficos/Sub/.unzip-9-9-9.tmp", ".Configs.ini.tmp-Ab12Cd",
      ".CONFIGS.INI.tmp-zzzzzz", "TMP/..espejos.tmp-q1W2e3",
  };
  const std::vector<std::string> players = {
      "TMP/12.BMP", "TMP/.12.BMP.part-abc", "TMP/12.BMP.part-abcdef", "Graficos/unzip-1-2-3.tmp",
      ".unzip-a-2-3.tmp", ".unzip-1-2.tmp", ".unzip-1-2-3.tmp.bak", ".unzip--2-3.tmp",
      "Graficos/.Configs.ini.tmp-Ab12Cd", ".Otro.ini.tmp-Ab12Cd", ".Configs.ini.tmp-Ab12C", "mis.tmp",
      "Configs.ini", "TMP/.espejos", "..espejos.tmp-q1W2e3", "Graficos/..espejos.tmp-q1W2e3",
  };
  for (const auto& name : ours) prueba::Escribir(dir.path() / name, "x");
  for (const auto& name : players) prueba::Escribir(dir.path() / name, "x");
  // Not files: a folder of that form stays, and a link is neither removed nor followed.
  fs::create_directories(dir.path() / "Mapas" / ".unzip-4-5-6.tmp");
  prueba::Escribir(outside.path() / ".unzip-7-7-7.tmp", "x");
  fs::create_directory_symlink(outside.path(), dir.path() / "Enlace");
  fs::create_symlink(outside.path() / ".unzip-7-7-7.tmp", dir.path() / ".unzip-8-8-8.tmp");

  LimpiarTemporales(dir.path());

  std::vector<std::string> expected = players;
  for (const char* kept : {"TMP", "Graficos", "Graficos/Sub", "Mapas", "Mapas/.unzip-4-5-6.tmp", "Enlace",
                           ".unzip-8-8-8.tmp"}) {
    expected.push_back(kept);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Everything(dir.path()), expected);
  EXPECT_TRUE(fs::exists(outside.path() / ".unzip-7-7-7.tmp"));
}

}  // namespace
}  // namespace updater
