/*
 * Runs EjecutarVdr inside the test process on an archive in a temporary folder. SetUp writes kBase
 * before each test, and the fixture's Vdr runs one command and keeps its two output streams for
 * the checks. FaultyFileAccess records writes and flushes in a trace, which shows whether a
 * command touched the archive even when its bytes end up the same.
 */
#include "updater/archive/Vdr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "testing/FaultyFileAccess.h"
#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/archive/Journal.h"

namespace updater {
namespace {

using namespace prueba;

// The data takes positions 7 to 11 and the index starts at 12. Entry 0 is "abc" (position 7,
// length 3) and entry 1 is "de" (position 10, length 2).
const std::string kBase = BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}});

// `fs_` lives as long as one test, so its trace adds up over all the commands that test runs.
class VdrTest : public ::testing::Test {
 protected:
  // Escribir does not go through `fs_`, so preparing files leaves nothing in the trace.
  void SetUp() override { Escribir(Archivo(), kBase); }
  std::filesystem::path Archivo() const { return dir_.path() / "Graficos.VDR"; }

  // Paths among the arguments are passed as the program gets them: as text.
  int Vdr(const std::vector<std::filesystem::path>& rutas) {
    // Emptied on each run, so that a check sees only the last command's output.
    salida_.str("");
    errores_.str("");
    std::vector<std::string> args;
    for (const auto& ruta : rutas) args.push_back(ruta.string());
    // The views point into `args`, so they are made only once it is complete: a push_back that
    // reallocates would leave earlier views dangling.
    std::vector<std::string_view> vistas(args.begin(), args.end());
    return EjecutarVdr(vistas, salida_, errores_, fs_);
  }

  // True when no write or flush point has touched the archive.
  bool ArchivoIntacto() const {
    // Comparing bytes alone would miss a write that put the same content back.
    for (const auto& punto : fs_.trace()) {
      if (punto.find(Archivo().string()) != std::string::npos) return false;
    }
    return Leer(Archivo()) == kBase;
  }

  platform::TempFolder dir_;
  platform::FaultyFileAccess fs_;
  std::ostringstream salida_, errores_;
};

TEST_F(VdrTest, ListsEveryEntryAndWritesNothing) {
  EXPECT_EQ(Vdr({"list", Archivo()}), 0);
  EXPECT_EQ(salida_.str(),
            "NumArchivos 1, PosIndice 12\nnúmero\tposición\tlongitud\n0\t7\t3\n1\t10\t2\n");
  EXPECT_TRUE(ArchivoIntacto());
}

TEST_F(VdrTest, ExtractsOneResource) {
  const auto salida = dir_.path() / "uno.bmp";
  EXPECT_EQ(Vdr({"extract", Archivo(), "1", salida}), 0) << errores_.str();
  // Entry 1 has position 10 and length 2, which is offsets 9 and 10 of the file.
  EXPECT_EQ(Leer(salida), "de");
  EXPECT_TRUE(ArchivoIntacto());
  // The last entry is 1, so 2 is the first number out of range.
  EXPECT_EQ(Vdr({"extract", Archivo(), "2", salida}), 1);
  EXPECT_NE(errores_.str().find("el archivo no tiene el recurso 2"), std::string::npos);
  EXPECT_EQ(Vdr({"extract", Archivo(), "x", salida}), 1);
  // The "." makes the path text differ from the archive's while naming the same file, so a
  // comparison of text would not catch it.
  EXPECT_EQ(Vdr({"extract", Archivo(), "1", dir_.path() / "." / "Graficos.VDR"}), 1);
  EXPECT_NE(errores_.str().find("no puede ser el propio archivo"), std::string::npos);
  EXPECT_EQ(Leer(Archivo()), kBase);
}

TEST_F(VdrTest, ChecksHeaderIndexEntriesAndPendingJournal) {
  EXPECT_EQ(Vdr({"check", Archivo()}), 0);
  EXPECT_NE(salida_.str().find("correcto (2 entradas)"), std::string::npos);

  // Position 9 with length 5 reaches position 13, past the data's end at 11 and into the index at
  // 12. The journal written next gives the same run a second problem, and both must be reported.
  Escribir(Archivo(), BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {9, 5}}));
  Escribir(RutaJournal(Archivo()), "incompleto");
  EXPECT_EQ(Vdr({"check", Archivo()}), 1);
  EXPECT_NE(salida_.str().find("la entrada 1 del índice (posición 9, longitud 5)"),
            std::string::npos);
  EXPECT_NE(salida_.str().find("parche interrumpido pendiente"), std::string::npos);
  // Even with a journal pending, check undoes nothing.
  EXPECT_TRUE(fs_.trace().empty());

  // The header is all there is, and its negative count must come out as a finding on `salida_`,
  // not as an error on `errores_`.
  Escribir(Archivo(), BytesCabecera(-1, 7));
  EXPECT_EQ(Vdr({"check", Archivo()}), 1);
  EXPECT_NE(salida_.str().find("indica -1 como número de recursos"), std::string::npos);
}

TEST_F(VdrTest, PatchesWithTheUpdatersCodeAndRecovers) {
  const auto paquete = dir_.path() / "p.bin";
  Escribir(paquete, "WXYZ");
  // Number 2 is one past the last entry, so the patch extends the index. The four new bytes take
  // position 12, where the index was, and the index moves to 16.
  EXPECT_EQ(Vdr({"patch", Archivo(), "2", paquete}), 0) << errores_.str();
  EXPECT_EQ(Leer(Archivo()),
            BytesCabecera(2, 16) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {10, 2}, {12, 4}}));
  // The tool's patch is on disk when it says so: the journal's deletion is flushed last.
  ASSERT_FALSE(fs_.trace().empty());
  EXPECT_EQ(fs_.trace().back(), "syncfolder " + Archivo().parent_path().string());
  // A missing archive is not created by the tool.
  EXPECT_EQ(Vdr({"patch", dir_.path() / "otro.VDR", "2", paquete}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "otro.VDR"));

  // A patch that completed leaves no journal, so there is nothing to undo and the status is still
  // 0.
  EXPECT_EQ(Vdr({"recover", Archivo()}), 0);
  EXPECT_EQ(salida_.str(), "no hay ningún parche pendiente de deshacer\n");
  Escribir(RutaJournal(Archivo()), "incompleto");
  EXPECT_EQ(Vdr({"recover", Archivo()}), 0);
  EXPECT_NE(salida_.str().find("journal incompleto borrado"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(RutaJournal(Archivo())));
}

// nuevo makes the empty archive that patch then fills; an existing file, archive or not, is
// left as it was.
TEST_F(VdrTest, NuevoMakesAnEmptyArchiveAndNeverOverwrites) {
  const auto nuevo = dir_.path() / "Mapas.VDR";
  EXPECT_EQ(Vdr({"nuevo", nuevo}), 0) << errores_.str();
  EXPECT_EQ(Leer(nuevo), BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
  EXPECT_EQ(Vdr({"check", nuevo}), 0) << salida_.str();
  const auto paquete = dir_.path() / "p.bin";
  Escribir(paquete, "WXYZ");
  EXPECT_EQ(Vdr({"patch", nuevo, "1", paquete}), 0) << errores_.str();
  // The first data goes right after the header, at position 7, and its four bytes push the index
  // to 11. Entry 0 stays empty.
  EXPECT_EQ(Leer(nuevo), BytesCabecera(1, 11) + "WXYZ" + BytesIndice({{0, 0}, {7, 4}}));

  // One is an archive and the other is not: the refusal depends on the file existing, not on what
  // it holds.
  for (const auto& existente : {nuevo, paquete}) {
    const std::string antes = Leer(existente);
    EXPECT_EQ(Vdr({"nuevo", existente}), 1);
    EXPECT_NE(errores_.str().find("ya existe"), std::string::npos) << errores_.str();
    EXPECT_EQ(Leer(existente), antes);
  }
}

TEST_F(VdrTest, WrongUsageShowsHowToUseIt) {
  EXPECT_EQ(Vdr({}), 2);
  EXPECT_NE(errores_.str().find("uso:"), std::string::npos);
  EXPECT_EQ(Vdr({"borrar", Archivo()}), 2);
  EXPECT_NE(errores_.str().find("orden desconocida: borrar"), std::string::npos);
  // One argument where three are needed: the count is refused before any file is opened.
  EXPECT_EQ(Vdr({"extract", Archivo()}), 2);
  EXPECT_NE(errores_.str().find("extract espera 3 argumentos"), std::string::npos);
  EXPECT_NE(errores_.str().find("vdr nuevo ARCHIVO"), std::string::npos);
  // The usage calls it NUMERO: so does the error, and the archive is not touched.
  Escribir(dir_.path() / "p.bin", "WXYZ");
  EXPECT_EQ(Vdr({"patch", Archivo(), "tres", dir_.path() / "p.bin"}), 1);
  // Compared whole, to show that a bad number, unlike wrong usage, does not bring the usage text
  // with it.
  EXPECT_EQ(errores_.str(), "vdr: error: \"tres\" no es un número de recurso\n");
  EXPECT_TRUE(ArchivoIntacto());
}

}  // namespace
}  // namespace updater
