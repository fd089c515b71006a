/*
 * Checks that journals survive coding and decoding, that damaged ones are refused, and that
 * recovery restores or leaves an archive accordingly. The cases share one small archive and the
 * journal that belongs to it, so expected contents can be compared byte for byte. The recovery
 * tests write real files into a temporary folder, run the recovery and then look at both the
 * archive and the journal's name. The last test goes through RecuperarArchivos, which looks for
 * the archives under a program folder.
 */
#include "updater/archive/Journal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/archive/Parcheo.h"

namespace updater {
namespace {

using namespace prueba;

// Belongs to a 27-byte archive: 6 header bytes, 5 of data and two 8-byte index entries. Positions
// count from 1, so the index position 12 in the header is offset 11 in `desde`, and the saved
// bytes are the whole old index.
Journal Ejemplo() {
  Journal j;
  const std::string cabecera = BytesCabecera(1, 12);
  std::memcpy(j.cabecera.data(), cabecera.data(), cabecera.size());
  j.largo = 27;
  j.desde = 11;
  const std::string indice = BytesIndice({{7, 3}, {10, 2}});
  for (char c : indice) j.guardado.push_back(static_cast<std::byte>(c));
  return j;
}

std::string Texto(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Journal, OnlyACompleteUntouchedJournalDecodes) {
  const Journal j = Ejemplo();
  const std::vector<std::byte> bytes = CodificarJournal(j);
  const auto leido = DecodificarJournal(bytes);
  ASSERT_TRUE(leido.has_value());
  EXPECT_EQ(leido->cabecera, j.cabecera);
  EXPECT_EQ(leido->largo, 27u);
  EXPECT_EQ(leido->desde, 11u);
  EXPECT_EQ(leido->guardado, j.guardado);

  // The journal has 58 bytes. Cuts below 42 fail the size check and longer ones the count, which
  // still says 16. A flipped bit is caught by the magic in bytes 0 to 7, by the count in bytes 30
  // to 37 and by the checksum elsewhere.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(DecodificarJournal(std::span(bytes).first(n))) << "cut to " << n;
    std::vector<std::byte> cambiado = bytes;
    cambiado[n] ^= std::byte{0x10};
    EXPECT_FALSE(DecodificarJournal(cambiado)) << "byte " << n << " changed";
  }
  std::vector<std::byte> largo = bytes;
  largo.push_back(std::byte{0});
  EXPECT_FALSE(DecodificarJournal(largo));
}

// The journal is coded after the change, so its checksum is right and only the range check can
// refuse it: 16 saved bytes against 27 - 20 = 7.
TEST(Journal, SavedBytesMustLieInsideTheOldFile) {
  Journal j = Ejemplo();
  j.desde = 20;  // 16 bytes from 20 would reach past the old length of 27
  EXPECT_FALSE(DecodificarJournal(CodificarJournal(j)));
}

class RecuperarTest : public ::testing::Test {
 protected:
  // Only a path: the archive exists once a test writes it, which the test of the missing archive
  // relies on.
  std::filesystem::path Archivo() const { return dir_.path() / "Mapas.VDR"; }
  platform::TempFolder dir_;
};

TEST_F(RecuperarTest, PlaysBackACompleteJournal) {
  const std::string antes = BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}});
  // Half a patch: the package's bytes over the old index and beyond, the header unchanged.
  Escribir(Archivo(), BytesCabecera(1, 12) + "abcde" + "WXYZ" + BytesIndice({{7, 3}}) + "????????");
  // The half-patched archive has 31 bytes, so playback must both put the old index back at offset
  // 11 and cut the file to 27.
  Escribir(RutaJournal(Archivo()), Texto(CodificarJournal(Ejemplo())));
  EXPECT_EQ(RecuperarArchivo(platform::RealFileAccess(), Archivo()), Recuperacion::kRestaurado);
  EXPECT_EQ(Leer(Archivo()), antes);
  EXPECT_FALSE(std::filesystem::exists(RutaJournal(Archivo())));
  // A second run finds nothing pending, so recovery can be called on every start.
  EXPECT_EQ(RecuperarArchivo(platform::RealFileAccess(), Archivo()), Recuperacion::kSinJournal);
}

TEST_F(RecuperarTest, DeletesAnIncompleteJournalAndLeavesTheArchive) {
  const std::string archivo = BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}});
  Escribir(Archivo(), archivo);
  const std::string journal = Texto(CodificarJournal(Ejemplo()));
  // One byte short, 57 in all, leaves room for 15 saved bytes where the count says 16, so recovery
  // drops the journal before decoding it.
  Escribir(RutaJournal(Archivo()), journal.substr(0, journal.size() - 1));
  EXPECT_EQ(RecuperarArchivo(platform::RealFileAccess(), Archivo()), Recuperacion::kDescartado);
  EXPECT_EQ(Leer(Archivo()), archivo);
  EXPECT_FALSE(std::filesystem::exists(RutaJournal(Archivo())));
}

TEST_F(RecuperarTest, DeletesAJournalWhoseArchiveIsGone) {
  Escribir(RutaJournal(Archivo()), Texto(CodificarJournal(Ejemplo())));
  EXPECT_EQ(RecuperarArchivo(platform::RealFileAccess(), Archivo()), Recuperacion::kDescartado);
  // Recovery must not create an archive out of the journal's bytes alone.
  EXPECT_FALSE(std::filesystem::exists(Archivo()));
  EXPECT_FALSE(std::filesystem::exists(RutaJournal(Archivo())));
}

TEST(RecuperarArchivos, SettlesTheJournalsOfAllThreeArchives) {
  platform::TempFolder dir;
  const std::string antes = BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}});
  const std::string medio = BytesCabecera(1, 12) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {12, 4}});
  const std::string journal = Texto(CodificarJournal(Ejemplo()));
  // Folders and names in another case than the program's own.
  const auto graficos = dir.path() / "graficos" / "GRAFICOS.vdr";
  const auto interfaz = dir.path() / "graficos" / "interface.vdr";
  const auto mapas = dir.path() / "MAPAS" / "mapas.VDR";
  for (const auto& ruta : {graficos, interfaz, mapas}) Escribir(ruta, medio);
  // These names differ in case from the archives beside them, one even in the suffix, so an exact
  // match would miss both.
  Escribir(dir.path() / "graficos" / "Graficos.VDR-journal", journal);
  Escribir(dir.path() / "MAPAS" / "MAPAS.VDR-JOURNAL", journal);

  RecuperarArchivos(dir.path());
  EXPECT_EQ(Leer(graficos), antes);
  EXPECT_EQ(Leer(interfaz), medio);  // it had no journal
  EXPECT_EQ(Leer(mapas), antes);
  // Counting entries shows the journal is gone under any spelling: two archives remain here and
  // one in the other folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "graficos"),
                          std::filesystem::directory_iterator()), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "MAPAS"),
                          std::filesystem::directory_iterator()), 1);
  // A program folder without archives is fine.
  platform::TempFolder vacia;
  EXPECT_NO_THROW(RecuperarArchivos(vacia.path()));
}

}  // namespace
}  // namespace updater
