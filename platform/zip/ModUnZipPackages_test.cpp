// Extraction of zips written field by field: the same cases for both builds, which both run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

// `zip` with the `count` bytes at `at` bytes past the `nth` (from 0) occurrence of `signature`
// replaced by `value`.
std::string Patched(std::string zip, const std::string& signature, int nth, size_t at, uint64_t value, int count) {
  size_t p = zip.find(signature);
  for (int i = 0; i < nth; ++i) p = zip.find(signature, p + 1);
  std::string bytes;
  testzip::Put(bytes, value, count);
  return zip.replace(p + at, bytes.size(), bytes);
}

TEST_F(ModUnZipPackages, RefusedOrDamagedPackagesChangeNothing) {
  Raw encrypted = Entry("Graficos/a.txt", "x");
  encrypted.flags = 1;
  Raw bad_crc = Entry("Graficos/a.txt", "nuevo");
  bad_crc.crc = 1;
  Raw bomb = Entry("Nuevo/bomba.bin", std::string(5 << 20, '\0'));
  bomb.size = 1000;
  Raw short_entry = Entry("Nuevo/corto.bin", std::string(10, 'c'));
  short_entry.size = 1000;
  Raw huge = Entry("Nuevo/enorme.bin", "x");
  huge.size = uint64_t{1} << 62;
  // Each fits the free space alone; together they do not.
  std::error_code ec;
  const uint64_t available = std::filesystem::space(dir_.path(), ec).available;
  ASSERT_FALSE(ec);
  Raw half1 = Entry("Nuevo/mitad1.bin", "x"), half2 = Entry("Nuevo/mitad2.bin", "y");
  half1.size = half2.size = available / 10 * 6;
  Raw not_utf8 = Entry("Nuevo/\xff\xfe.txt", "x");
  not_utf8.flags = 1 << 11;
  const std::string two_names = Patched(MakeZip({Entry("Nuevo/a.txt", "a"), Entry("Nuevo/b.txt", "a")}), "PK\x01\x02", 1, 42, 0, 4);
  const std::string count_2_40 = Patched(Patched(MakeZip({Entry("Nuevo/a.txt", "a")}, true), "PK\x06\x06", 0, 24, uint64_t{1} << 40, 8),
                                         "PK\x06\x06", 0, 32, uint64_t{1} << 40, 8);
  const struct {
    const char* what;
    std::string zip;
    const char* start;
    std::string detail = "";
  } cases[] = {
      {"climbs out", MakeZip({Entry("nuevo.txt", "1"), Entry("../fuera.txt", "x")}), "Se rechazó el paquete p.zip"},
      {"absolute", MakeZip({Entry("C:\\fuera.txt", "x")}), "Se rechazó el paquete p.zip"},
      {"encrypted", MakeZip({Entry("nuevo.txt", "1"), encrypted}), "Se rechazó el paquete p.zip"},
      {"bad checksum", MakeZip({Entry("Nuevo/b.txt", "1"), bad_crc}), "El paquete p.zip está dañado"},
      {"not a zip", "PK\x03\x04 nada más", "El paquete p.zip está dañado o no es un archivo zip"},
      {"inflates past its declared size", MakeZip({Entry("Nuevo/b.txt", "1"), bomb}), "El paquete p.zip está dañado",
       "(la entrada \"Nuevo/bomba.bin\" ocupa más de los 1000 bytes que declara)"},
      // The Linux library finds this one itself, in its own words.
      {"inflates short of its declared size", MakeZip({short_entry}), "El paquete p.zip está dañado: no se pudo leer"},
      {"more than any disk", MakeZip({Entry("Nuevo/b.txt", "1"), huge}, true),
       "No hay espacio suficiente en el disco para descomprimir el paquete p.zip: necesita 4398046511104,1 MB y quedan ",
       "Libere espacio y vuelva a intentarlo."},
      {"more than the free space together", MakeZip({half1, half2}, true),
       "No hay espacio suficiente en el disco para descomprimir el paquete p.zip"},
      {"a name flagged as UTF-8 that is not", MakeZip({Entry("Nuevo/b.txt", "1"), not_utf8}),
       "El paquete p.zip está dañado o no es un archivo zip",
       "(el nombre de la entrada \"Nuevo/??.txt\" está marcado como UTF-8 y no lo es)"},
      {"two directory entries over one local header", two_names, "El paquete p.zip está dañado o no es un archivo zip",
       "(las entradas \"Nuevo/a.txt\" y \"Nuevo/b.txt\" comparten una misma cabecera local)"},
      {"a Zip64 entry count of 2^40", count_2_40, "El paquete p.zip está dañado o no es un archivo zip",
       "(el directorio central está cortado)"},
  };
  for (const auto& c : cases) {
    const ResultadoDescomprimir r = Extract(c.zip);
    EXPECT_FALSE(r.exito) << c.what;
    EXPECT_EQ(r.descripcion.rfind(c.start, 0), 0u) << c.what << ": " << r.descripcion;
    EXPECT_NE(r.descripcion.find(c.detail), std::string::npos) << c.what << ": " << r.descripcion;
    EXPECT_NE(r.descripcion.find("No se modificó nada."), std::string::npos) << c.what << ": " << r.descripcion;
    EXPECT_EQ(Names(), (std::set<std::string>{"Graficos/", "Graficos/A.TXT"})) << c.what;
    EXPECT_EQ(Contents("Graficos/A.TXT"), "viejo") << c.what;
  }
}

// Of several faults in one package, the first in package order is told, whether it is found at
// its entry or only once every name of the package is known (a file that a later entry needs as a
// folder).
TEST_F(ModUnZipPackages, TellsTheFirstFaultOfAPackage) {
  const struct {
    const char* what;
    std::vector<Raw> entries;
    const char* told;
  } cases[] = {
      {"a file needed as a folder, then a climb",
       {Entry("n.txt", "1"), Entry("N.TXT/y", "2"), Entry("../fuera.txt", "3")},
       "la entrada \"N.TXT/y\" necesita una carpeta donde el paquete ya tiene el archivo"},
      {"a climb, then a file needed as a folder",
       {Entry("n.txt", "1"), Entry("../fuera.txt", "3"), Entry("N.TXT/y", "2")},
       "la entrada \"../fuera.txt\" sale de la carpeta de destino"},
      // The folder the second entry needs is a file on disk too: the package's own file is met first.
      {"a file of the package and of the disk needed as a folder",
       {Entry("graficos/a.txt", "1"), Entry("GRAFICOS/A.TXT/x", "2")},
       "la entrada \"GRAFICOS/A.TXT/x\" necesita una carpeta donde el paquete ya tiene el archivo"},
  };
  for (const auto& c : cases) {
    const ResultadoDescomprimir r = Extract(MakeZip(c.entries));
    EXPECT_FALSE(r.exito) << c.what;
    EXPECT_NE(r.descripcion.find(c.told), std::string::npos) << c.what << ": " << r.descripcion;
    EXPECT_EQ(Names(), (std::set<std::string>{"Graficos/", "Graficos/A.TXT"})) << c.what;
  }
}

// A package of more names than the extraction keeps in memory: the names meet across the sorted
// runs of the scratch file. A name stored again in other cases lands in the first one's file, and
// a file that the very last entry needs as a folder refuses the package whole.
TEST_F(ModUnZipPackages, APackageOfManyFilesIsCheckedAndInstalledWhole) {
  std::vector<Raw> entries;
  std::set<std::string> names = {"Graficos/", "Graficos/A.TXT", "Nuevo/"};
  for (int i = 0; i < 30000; ++i) {
    const std::string folder = "Nuevo/Carpeta" + std::to_string(i % 40);
    const std::string name = folder + "/archivo" + std::to_string(i) + ".txt";
    entries.push_back(Entry(name, std::to_string(i)));
    names.insert(folder + "/");
    names.insert(name);
  }
  entries.push_back(Entry("NUEVO/carpeta0/ARCHIVO0.TXT", "otra vez"));
  entries.push_back(Entry("graficos/a.txt", "nuevo"));
  std::vector<Raw> refused = entries;
  refused.push_back(Entry("nuevo/CARPETA1/archivo1.TXT/dentro.txt", "x"));

  const ResultadoDescomprimir no = Extract(MakeZip(refused));
  EXPECT_FALSE(no.exito);
  EXPECT_NE(no.descripcion.find("necesita una carpeta donde el paquete ya tiene el archivo"), std::string::npos)
      << no.descripcion;
  EXPECT_NE(no.descripcion.find("Nuevo/Carpeta1/archivo1.txt"), std::string::npos) << no.descripcion;
  EXPECT_EQ(Names(), (std::set<std::string>{"Graficos/", "Graficos/A.TXT"}));

  const ResultadoDescomprimir r = Extract(MakeZip(entries));
  ASSERT_TRUE(r.exito) << r.descripcion;
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(Contents("Nuevo/Carpeta0/archivo0.txt"), "otra vez");
  EXPECT_EQ(Contents("Nuevo/Carpeta7/archivo29967.txt"), "29967");
  EXPECT_EQ(Contents("Graficos/A.TXT"), "nuevo");
}

}  // namespace
}  // namespace platform
