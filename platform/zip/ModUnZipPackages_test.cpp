// Extraction of zips written field by field: the same cases for the Linux form (libarchive) and the
// Windows form (zlib), which both builds run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/os/AtomicFile.h"
#include "platform/zip/ModUnZip.h"
#include "platform/os/TempFolder.h"
#include "testing/TestZipBytes.h"

namespace platform {
namespace {

using testzip::Deflated;
using testzip::MakeZip;
using testzip::Raw;

Raw Entry(std::string name, std::string data) {
  Raw raw;
  raw.name = std::move(name);
  raw.size = data.size();
  raw.crc = testzip::Crc(data);
  raw.data = Deflated(data);
  raw.method = kZipDeflated;
  return raw;
}

class ModUnZipPackages : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "Graficos");
    std::ofstream(dir_.path() / "Graficos" / "A.TXT", std::ios::binary) << "viejo";
  }
  ResultadoDescomprimir Extract(const std::string& zip) {
    std::ofstream(dir_.path() / "p.zip", std::ios::binary) << zip;
    const ResultadoDescomprimir r = Descomprimir(dir_.path() / "p.zip", dir_.path());
    std::filesystem::remove(dir_.path() / "p.zip");
    return r;
  }
  std::string Contents(const std::filesystem::path& relative) const {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(dir_.path() / relative, bytes)) << relative;
    return bytes;
  }
  // Every name below the folder, folders marked with a final "/".
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      names.insert(std::filesystem::relative(e.path(), dir_.path()).generic_string() + (e.is_directory() ? "/" : ""));
    }
    return names;
  }

  TempFolder dir_;
};

TEST_F(ModUnZipPackages, ExtractsIntoExistingFoldersWhateverTheirCase) {
  Raw folder;
  folder.name = "Mapas/";
  folder.data = "";
  folder.size = 0;
  const ResultadoDescomprimir r =
      Extract(MakeZip({Entry("graficos/a.txt", "nuevo"), folder, Entry("Mapas/1.map", std::string(100000, 'm'))}));
  ASSERT_TRUE(r.exito) << r.descripcion;
  EXPECT_EQ(Contents("Graficos/A.TXT"), "nuevo");
  EXPECT_EQ(Contents("Mapas/1.map"), std::string(100000, 'm'));
  EXPECT_EQ(Names(), (std::set<std::string>{"Graficos/", "Graficos/A.TXT", "Mapas/", "Mapas/1.map"}));
}

TEST_F(ModUnZipPackages, RefusedOrDamagedPackagesChangeNothing) {
  Raw encrypted = Entry("Graficos/a.txt", "x");
  encrypted.flags = 1;
  Raw bad_crc = Entry("Graficos/a.txt", "nuevo");
  bad_crc.crc = 1;
  const struct {
    const char* what;
    std::string zip;
    const char* start;
  } cases[] = {
      {"climbs out", MakeZip({Entry("nuevo.txt", "1"), Entry("../fuera.txt", "x")}), "Se rechazó el paquete p.zip"},
      {"absolute", MakeZip({Entry("C:\\fuera.txt", "x")}), "Se rechazó el paquete p.zip"},
      {"encrypted", MakeZip({Entry("nuevo.txt", "1"), encrypted}), "Se rechazó el paquete p.zip"},
      {"bad checksum", MakeZip({Entry("Nuevo/b.txt", "1"), bad_crc}), "El paquete p.zip está dañado"},
      {"not a zip", "PK\x03\x04 nada más", "El paquete p.zip está dañado o no es un archivo zip"},
  };
  for (const auto& c : cases) {
    const ResultadoDescomprimir r = Extract(c.zip);
    EXPECT_FALSE(r.exito) << c.what;
    EXPECT_EQ(r.descripcion.rfind(c.start, 0), 0u) << c.what << ": " << r.descripcion;
    EXPECT_NE(r.descripcion.find("No se modificó nada."), std::string::npos) << c.what << ": " << r.descripcion;
    EXPECT_EQ(Names(), (std::set<std::string>{"Graficos/", "Graficos/A.TXT"})) << c.what;
    EXPECT_EQ(Contents("Graficos/A.TXT"), "viejo") << c.what;
  }
}

}  // namespace
}  // namespace platform
