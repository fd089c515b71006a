// The cleanup and links, on a system where the tests can make them.
#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "updater/Limpieza.h"
#include "updater/archive/ArchivoDePrueba.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

TEST(LimpiarTemporales, ALinkIsNeitherRemovedNorFollowed) {
  platform::TempFolder dir, outside;
  prueba::Escribir(outside.path() / ".unzip-7-7-7.tmp", "x");
  prueba::Escribir(outside.path() / ".Configs.ini.tmp-Ab12Cd", "x");
  prueba::Escribir(outside.path() / ".1.BMP.part-Ab12Cd", "x");
  prueba::Escribir(outside.path() / ".2.BMP.part", "x");
  fs::create_directory_symlink(outside.path(), dir.path() / "Enlace");
  fs::create_symlink(outside.path() / ".unzip-7-7-7.tmp", dir.path() / ".unzip-8-8-8.tmp");
  // A downloads folder that leads elsewhere: the run refuses it, and the cleanup never goes in.
  fs::create_directory_symlink(outside.path(), dir.path() / "TMP");

  LimpiarTemporales(dir.path());

  EXPECT_TRUE(fs::is_symlink(dir.path() / "Enlace"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / ".unzip-8-8-8.tmp"));
  for (const char* name : {".unzip-7-7-7.tmp", ".Configs.ini.tmp-Ab12Cd", ".1.BMP.part-Ab12Cd", ".2.BMP.part"}) {
    EXPECT_TRUE(fs::exists(outside.path() / name)) << name;
  }
}

}  // namespace
}  // namespace updater
