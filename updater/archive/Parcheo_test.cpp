/*
 * Patches archives of a few bytes in a temporary folder and compares the whole file, byte for
 * byte, with the one the format calls for. Two tables hold the patches that succeed and those that
 * are refused. The fault tests first run a patch without faults to record the trace of its file
 * operations, then repeat it once per recorded point with a fault armed there, run the recovery
 * and compare again. This rests on a repeated run passing the same points in the same order, so
 * each run starts from a rewritten archive and package.
 */
#include "updater/archive/Parcheo.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/FaultyFileAccess.h"
#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using namespace prueba;

// Two resources: 0 is "abc" at position 7, 1 is "de" at position 10; the index follows at 12.
const std::string kBase = BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}});

// Gives each test its own program folder and message box, so nothing carries over between tests.
// Only the Graficos archive and an empty TMP are prepared; a test that needs another archive
// writes it itself.
class ParcheoTest : public ::testing::Test {
 protected:
  std::filesystem::path Carpeta() const { return dir_.path(); }
  std::filesystem::path Graficos() const { return dir_.path() / "Graficos" / "Graficos.VDR"; }
  std::filesystem::path Tmp(const std::string& nombre) const { return dir_.path() / "TMP" / nombre; }

  void SetUp() override {
    Escribir(Graficos(), kBase);
    std::filesystem::create_directories(dir_.path() / "TMP");
  }

  // Goes through the overload without a session or file access: real files, and a patch that is
  // complete, its journal deleted, when the call returns.
  ResultadoParche Parchea(const std::string& numero) {
    return Parchear(Carpeta(), box_, TipoRecurso::Graficos, numero);
  }

  // The one error box shown, checked for its fixed parts; returns its description.
  std::string UnicoError() {
    EXPECT_EQ(box_.shown().size(), 1u);
    // The expectation above does not stop the test, so front() has to be kept from an empty list.
    if (box_.shown().empty()) return "";
    const auto& shown = box_.shown().front();
    EXPECT_EQ(shown.title, "Updater");
    EXPECT_EQ(shown.style, 0);
    // rfind with start 0 can match only at the very beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(shown.text.rfind(kTextoErrorParcheo, 0), 0u) << shown.text;
    // substr throws when its start lies past the end, so a text shorter than the fixed part yields
    // an empty description instead.
    return shown.text.substr(std::min(shown.text.size(), kTextoErrorParcheo.size()));
  }

  platform::TempFolder dir_;
  platform::ScriptedMsgBox box_;
};

struct CasoParche {
  // Also becomes the GoogleTest name of the case, so it must be unique within the table and use
  // only letters, digits and underscores.
  const char* nombre;
  std::string numero;
  std::string paquete;
  std::string esperado;
};

// GoogleTest picks up this overload when it prints the parameter; without it a failure would show
// the struct as raw bytes.
void PrintTo(const CasoParche& caso, std::ostream* os) { *os << caso.nombre; }

class ParcheoCorrecto : public ParcheoTest, public ::testing::WithParamInterface<CasoParche> {};

TEST_P(ParcheoCorrecto, WritesExactlyTheExpectedBytes) {
  const CasoParche& caso = GetParam();
  Escribir(Tmp(caso.numero + ".BMP"), caso.paquete);
  EXPECT_EQ(Parchea(caso.numero), ResultadoParche::kHecho);
  // The streamed part is evaluated only when the expectation fails, that is when the list is not
  // empty, so front() is valid here.
  EXPECT_TRUE(box_.shown().empty()) << box_.shown().front().text;
  EXPECT_EQ(Leer(Graficos()), caso.esperado);
  EXPECT_FALSE(std::filesystem::exists(Graficos().string() + "-journal"));
}

// Positions count from 1 and the 6-byte header comes first, so data starts at 7. In kBase the
// index starts at 12, and that is where a new package goes: "WXYZ" takes 12 to 15, the index moves
// to 16 and the entry becomes {12, 4}. The header's first number is the highest resource number,
// not the count: 1 stands for two entries. Adding resource 4 to 0 and 1 therefore makes it 4 and
// fills 2 and 3 with zero entries.
INSTANTIATE_TEST_SUITE_P(
    Casos, ParcheoCorrecto,
    ::testing::Values(
        // Replacing keeps the count; the old bytes stay unreferenced.
        CasoParche{"Reemplaza", "1", "WXYZ",
                   BytesCabecera(1, 16) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {12, 4}})},
        CasoParche{"Recurso0", "0", "Q", BytesCabecera(1, 13) + "abcde" + "Q" + BytesIndice({{12, 1}, {10, 2}})},
        CasoParche{"AnadeSiguiente", "2", "WXYZ",
                   BytesCabecera(2, 16) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {10, 2}, {12, 4}})},
        CasoParche{"AnadeConHueco", "4", "WXYZ",
                   BytesCabecera(4, 16) + "abcde" + "WXYZ" +
                       BytesIndice({{7, 3}, {10, 2}, {0, 0}, {0, 0}, {12, 4}})},
        // A resource that already holds the package's bytes: nothing to write, nothing grows.
        CasoParche{"YaContenido", "1", "de", kBase},
        CasoParche{"YaContenido0", "0", "abc", kBase},
        CasoParche{"MismoLargoOtrosBytes", "1", "dx",
                   BytesCabecera(1, 14) + "abcde" + "dx" + BytesIndice({{7, 3}, {12, 2}})},
        CasoParche{"CerosALaIzquierda", "002", "W",
                   BytesCabecera(2, 13) + "abcde" + "W" + BytesIndice({{7, 3}, {10, 2}, {12, 1}})},
        CasoParche{"Maximo", "32767", "W", [] {
                     std::string s = BytesCabecera(32767, 13) + "abcde" + "W" + BytesIndice({{7, 3}, {10, 2}});
                     // Resources 2 to 32766 are 32765 empty entries of 8 bytes each; with 0 and 1
                     // before them and 32767 after, the index has 32768 entries.
                     s += std::string(8 * 32765, '\0');
                     return s + BytesIndice({{12, 1}});
                   }()}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// The first patch puts "WXYZ" at 12 and the index at 16; the second writes "uv" over that index at
// 16 and puts its own at 18. Resource 2 survives only if the second patch read the index the first
// one left, not the original.
TEST_F(ParcheoTest, SecondPackageSeesTheFirstsResult) {
  Escribir(Tmp("2.BMP"), "WXYZ");
  Escribir(Tmp("1.BMP"), "uv");
  Parchea("2");
  Parchea("1");
  EXPECT_TRUE(box_.shown().empty());
  EXPECT_EQ(Leer(Graficos()),
            BytesCabecera(2, 18) + "abcde" + "WXYZ" + "uv" + BytesIndice({{7, 3}, {16, 2}, {12, 4}}));
}

TEST_F(ParcheoTest, FindsPackageFolderAndArchiveWhateverTheirCase) {
  std::filesystem::rename(Carpeta() / "TMP", Carpeta() / "tmp");
  std::filesystem::rename(Carpeta() / "Graficos", Carpeta() / "graficos");
  const auto archivo = Carpeta() / "graficos" / "graficos.vdr";
  // The folder was renamed just above, so the old file name has to be looked up under the folder's
  // new name.
  std::filesystem::rename(Carpeta() / "graficos" / "Graficos.VDR", archivo);
  Escribir(Carpeta() / "tmp" / "1.bmp", "WXYZ");
  Parchea("1");
  EXPECT_TRUE(box_.shown().empty());
  EXPECT_EQ(Leer(archivo), BytesCabecera(1, 16) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {12, 4}}));
  // No second copy under the name asked for: the package keeps its own name.
  std::vector<std::string> tmp;
  for (const auto& entry : std::filesystem::directory_iterator(Carpeta() / "tmp")) {
    tmp.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(tmp, std::vector<std::string>{"1.bmp"});
}

// All three kinds get the same number, so only the extension and the archive tell them apart.
// Graficos has no package here and must keep its bytes.
TEST_F(ParcheoTest, InterfaceAndMapasUseTheirOwnArchivesAndExtensions) {
  const auto interfaz = Carpeta() / "Graficos" / "Interface.VDR";
  const auto mapas = Carpeta() / "Mapas" / "Mapas.VDR";
  Escribir(interfaz, kBase);
  Escribir(mapas, kBase);
  Escribir(Tmp("1.JPG"), "j");
  Escribir(Tmp("1.MAP"), "m");
  Parchear(Carpeta(), box_, TipoRecurso::Interface, "1");
  Parchear(Carpeta(), box_, TipoRecurso::Mapas, "1");
  EXPECT_TRUE(box_.shown().empty());
  EXPECT_EQ(Leer(interfaz), BytesCabecera(1, 13) + "abcde" + "j" + BytesIndice({{7, 3}, {12, 1}}));
  EXPECT_EQ(Leer(mapas), BytesCabecera(1, 13) + "abcde" + "m" + BytesIndice({{7, 3}, {12, 1}}));
  EXPECT_EQ(Leer(Graficos()), kBase);
}

struct CasoFallo {
  const char* nombre;
  std::string archivo;  // the archive's content before; "-" for no archive file
  std::string numero;
  std::string paquete;  // "-" for no package file
  std::string descripcion;  // a part of the description
  // The default lets table rows leave the result out when the fault lies in the installation;
  // faults of the package name kDelPaquete explicitly.
  ResultadoParche resultado = ResultadoParche::kFalloDeLaInstalacion;
};

// Faults of the package itself: no retry can cure them.
constexpr ResultadoParche kDelPaquete = ResultadoParche::kFalloDelPaquete;

void PrintTo(const CasoFallo& caso, std::ostream* os) { *os << caso.nombre; }

class ParcheoFallido : public ParcheoTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(ParcheoFallido, ReportsAndLeavesTheArchiveAsItWas) {
  const CasoFallo& caso = GetParam();
  if (caso.archivo == "-") {
    std::filesystem::remove(Graficos());
  } else {
    // An empty string is a real value here, a file of zero bytes; only "-" means no file. The same
    // holds for the package below, where the empty one is a case of its own.
    Escribir(Graficos(), caso.archivo);
  }
  if (caso.paquete != "-") Escribir(Tmp(caso.numero + ".BMP"), caso.paquete);

  EXPECT_EQ(Parchea(caso.numero), caso.resultado);

  EXPECT_NE(UnicoError().find(caso.descripcion), std::string::npos) << box_.shown().front().text;
  // A missing archive is left behind as an empty file.
  EXPECT_EQ(Leer(Graficos()), caso.archivo == "-" ? "" : caso.archivo);
  EXPECT_FALSE(std::filesystem::exists(Graficos().string() + "-journal"));
}

// Each broken archive misses by a traceable amount. IndiceCortado announces highest number 3, so 4
// entries or 32 bytes from offset 11, which ends at 43 in a file of 27. EntradaFueraDeLosDatos has
// an entry at 10 of length 3 that would reach position 12, where the index begins. MuchoMasGrande
// does not fit in 64 bits and must still be reported as too large, not as something other than a
// number.
INSTANTIATE_TEST_SUITE_P(
    Casos, ParcheoFallido,
    ::testing::Values(
        CasoFallo{"NoEsNumero", kBase, "12a", "WXYZ", "\"12a\" no es un número de recurso", kDelPaquete},
        CasoFallo{"ConSigno", kBase, "-1", "WXYZ", "\"-1\" no es un número de recurso", kDelPaquete},
        CasoFallo{"Decimal", kBase, "1.5", "WXYZ", "\"1.5\" no es un número de recurso", kDelPaquete},
        CasoFallo{"PaqueteVacio", kBase, "1", "", "el paquete del recurso 1 está vacío", kDelPaquete},
        CasoFallo{"DemasiadoGrande", kBase, "32768", "W", "32768 no cabe en el índice", kDelPaquete},
        CasoFallo{"MuchoMasGrande", kBase, "99999999999999999999", "W",
                  "99999999999999999999 no cabe en el índice", kDelPaquete},
        CasoFallo{"SinArchivo", "-", "1", "WXYZ", "demasiado corto para tener cabecera (0 bytes)"},
        CasoFallo{"ArchivoCorto", std::string("\1\0\7", 3), "1", "WXYZ", "demasiado corto"},
        CasoFallo{"NumArchivosNegativo", BytesCabecera(-2, 7) + BytesIndice({{0, 0}}), "1", "W",
                  "indica -2 como número de recursos"},
        CasoFallo{"PosIndiceCero", BytesCabecera(0, 0) + BytesIndice({{0, 0}}), "1", "W",
                  "posición 0, dentro de la cabecera"},
        CasoFallo{"PosIndiceEnCabecera", BytesCabecera(0, 3) + BytesIndice({{0, 0}}), "1", "W",
                  "dentro de la cabecera"},
        CasoFallo{"PosIndiceTrasElFinal", BytesCabecera(0, 100) + BytesIndice({{0, 0}}), "1", "W",
                  "sobrepasa el final del archivo (14 bytes)"},
        CasoFallo{"IndiceCortado", BytesCabecera(3, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}}), "1", "W",
                  "(4 entradas desde la posición 12) sobrepasa el final"},
        CasoFallo{"EntradaFueraDeLosDatos", BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 3}}),
                  "1", "W", "la entrada 1 del índice (posición 10, longitud 3) queda fuera"},
        CasoFallo{"LongitudNegativa", BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, -1}, {10, 2}}), "1",
                  "W", "la entrada 0 del índice"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// The number is valid and the missing file is created with zero bytes, so the patch ends in the
// same error as an empty package, and the file stays in TMP.
TEST_F(ParcheoTest, MissingPackageIsCreatedEmptyAndReported) {
  Parchea("5");
  EXPECT_NE(UnicoError().find("está vacío"), std::string::npos);
  EXPECT_EQ(Leer(Graficos()), kBase);
  ASSERT_TRUE(std::filesystem::exists(Tmp("5.BMP")));
  EXPECT_EQ(std::filesystem::file_size(Tmp("5.BMP")), 0u);
}

TEST_F(ParcheoTest, NameThatWouldLeaveTheDownloadFolderTouchesNothing) {
  Parchea("../Graficos/Graficos.VDR");
  Parchea("..");
  EXPECT_EQ(box_.shown().size(), 2u);
  EXPECT_EQ(Leer(Graficos()), kBase);
  // Since a missing package is created empty, a number taken as a path would leave a trace:
  // TMP/../Graficos/Graficos.VDR.BMP is a new file beside the archive.
  EXPECT_FALSE(std::filesystem::exists(Carpeta() / "Graficos" / "Graficos.VDR.BMP"));
  EXPECT_FALSE(std::filesystem::exists(Carpeta() / "...BMP"));
}

// A missing archive is created, but its folder is not, so already the opening fails.
TEST_F(ParcheoTest, MissingArchiveFolderIsReported) {
  std::filesystem::remove_all(Carpeta() / "Mapas");
  Escribir(Tmp("1.MAP"), "m");
  Parchear(Carpeta(), box_, TipoRecurso::Mapas, "1");
  EXPECT_NE(UnicoError().find("no se pudo abrir el archivo"), std::string::npos);
}


// Crash safety: every write and flush point of a patch is made to fail or to stop the process
// in turn; after reopening (the recovery the next run starts with) the archive is as before the
// patch, or as after it once the patch's journal is gone.
using Fault = platform::FaultyFileAccess::Fault;

struct Escenario {
  const char* nombre;
  std::string numero;
  std::string paquete;
};

// One scenario keeps the index at 2 entries, the other grows it from 2 to 5, so that the new index
// is 40 bytes instead of 16 and the file ends at 55 bytes instead of 31.
const Escenario kEscenarios[] = {{"reemplaza", "1", "WXYZ"}, {"crece", "4", "WXYZ"}};

class ParcheoConFallos : public ParcheoTest, public ::testing::WithParamInterface<Fault> {
 protected:
  std::filesystem::path Journal() const { return Graficos().string() + "-journal"; }

  // Rewrites the archive and the package but removes no journal. A journal left by an earlier
  // round would be played back into the fresh archive, so each round has to end without one.
  void Prepara(const Escenario& e) {
    Escribir(Graficos(), kBase);
    Escribir(Tmp(e.numero + ".BMP"), e.paquete);
  }

  // Runs the patch fault-free; returns the archive after it and the points it passed.
  std::pair<std::string, std::vector<std::string>> SinFallos(const Escenario& e) {
    // A new file access starts with an empty trace, so an index into the returned list is the
    // number that Arm takes for the same patch.
    Prepara(e);
    platform::FaultyFileAccess fs;
    platform::ScriptedMsgBox box;
    Parchear(fs, Carpeta(), box, TipoRecurso::Graficos, e.numero);
    EXPECT_TRUE(box.shown().empty());
    return {Leer(Graficos()), fs.trace()};
  }
};

TEST_P(ParcheoConFallos, ArchiveIsBeforeOrAfterAtEveryPoint) {
  const Fault fault = GetParam();
  for (const Escenario& e : kEscenarios) {
    const auto [despues, puntos] = SinFallos(e);
    // If the patch changed nothing, before and after would be equal and the comparisons below
    // could not tell them apart.
    ASSERT_NE(despues, kBase);
    // Deleting the journal is what commits the patch: while the journal exists, a recovery brings
    // back kBase.
    const auto borrado = std::find(puntos.begin(), puntos.end(), "remove " + Journal().string());
    ASSERT_NE(borrado, puntos.end());
    const size_t r = static_cast<size_t>(borrado - puntos.begin());
    // A crash that loses what was not flushed also loses the deletion until its folder is flushed.
    const size_t ultimoAntes = fault == Fault::kCrashLosingUnflushed ? r + 1 : r;

    for (size_t k = 0; k < puntos.size(); ++k) {
      SCOPED_TRACE(std::string(e.nombre) + ", fallo en el punto " + std::to_string(k) + ": " +
                   puntos[k]);
      Prepara(e);
      platform::FaultyFileAccess fs;
      platform::ScriptedMsgBox box;
      // Starting from the same files as the clean run, the patch reaches the same operations, so
      // the fault strikes the one named in the trace above.
      fs.Arm(fault, k);
      Parchear(fs, Carpeta(), box, TipoRecurso::Graficos, e.numero);
      const std::string esperado = k <= ultimoAntes ? kBase : despues;

      if (fault == Fault::kFailOnce) {
        // A caught failure is rolled back at once and reported; the final folder flush is not
        // a failure of the patch.
        EXPECT_EQ(box.shown().size(), k <= r ? 1u : 0u);
        EXPECT_EQ(Leer(Graficos()), esperado);
        EXPECT_FALSE(std::filesystem::exists(Journal()));
        continue;
      }
      // Here the rollback may fail along with the patch, so the archive can be left half written
      // with its journal. Only the error box is checked now; the content is compared after the
      // recovery below.
      if (fault == Fault::kFailFromThen) {
        EXPECT_EQ(box.shown().size(), k <= r ? 1u : 0u);
      }

      if (fault == Fault::kCrash || fault == Fault::kCrashLosingUnflushed) {
        // The recovery itself may be interrupted at any of its points, and is then run again.
        const std::string archivo = Leer(Graficos());
        const bool hayJournal = std::filesystem::exists(Journal());
        const std::string journal = hayJournal ? Leer(Journal()) : "";
        // This undisturbed recovery only serves to count the points at which the next loop
        // interrupts it.
        platform::FaultyFileAccess contador;
        RecuperarArchivos(contador, Carpeta());
        for (size_t j = 0; j < contador.trace().size(); ++j) {
          SCOPED_TRACE("recuperación interrumpida en el punto " + std::to_string(j));
          Escribir(Graficos(), archivo);
          if (hayJournal) Escribir(Journal(), journal);
          platform::FaultyFileAccess recuperacion;
          recuperacion.Arm(fault, j);
          // Unlike Parchear, the recovery lets the failure out, so the simulated crash arrives
          // here as an exception.
          EXPECT_THROW(RecuperarArchivos(recuperacion, Carpeta()), platform::SimulatedCrash);
          // The second recovery finds an archive the first may have restored in part, so playing a
          // journal back must give the same result when it is repeated.
          RecuperarArchivos(Carpeta());
          EXPECT_EQ(Leer(Graficos()), esperado);
        }
        // The loop leaves a recovered archive; without going back to the crashed state, the final
        // check would have nothing to recover.
        Escribir(Graficos(), archivo);
        if (hayJournal) Escribir(Journal(), journal);
      }
      RecuperarArchivos(Carpeta());
      EXPECT_EQ(Leer(Graficos()), esperado);
      EXPECT_FALSE(std::filesystem::exists(Journal()));
    }
  }
}

// Borrows the helpers of ParcheoConFallos for a plain TEST_F. That works because SinFallos and
// Prepara never call GetParam, which has no value outside a TEST_P.
class ParcheoVolcados : public ParcheoConFallos {};

TEST_F(ParcheoVolcados, FlushTheJournalItsFolderAndTheArchiveOnlyOnce) {
  for (const Escenario& e : kEscenarios) {
    SCOPED_TRACE(e.nombre);
    std::vector<std::string> flushes;
    for (const std::string& punto : SinFallos(e).second) {
      // The prefix matches "syncfolder" as well as "sync", so both kinds of flush are collected in
      // order. The order matters as much as the number: the journal and its folder entry must be
      // on disk before the archive's old bytes are given up.
      if (punto.starts_with("sync")) flushes.push_back(punto);
    }
    // The journal's deletion waits for the caller's one flush of many patches.
    EXPECT_EQ(flushes, (std::vector<std::string>{"sync " + Journal().string(),
                                                 "syncfolder " + Journal().parent_path().string(),
                                                 "sync " + Graficos().string()}));
  }
}

INSTANTIATE_TEST_SUITE_P(Fallos, ParcheoConFallos,
                         ::testing::Values(Fault::kFailOnce, Fault::kFailFromThen, Fault::kCrash,
                                           Fault::kCrashLosingUnflushed),
                         [](const auto& fallo) {
                           switch (fallo.param) {
                             case Fault::kFailOnce: return "FallaUnaVez";
                             case Fault::kFailFromThen: return "FallaDesdeAhi";
                             case Fault::kCrash: return "Caida";
                             case Fault::kCrashLosingUnflushed: return "CaidaSinVolcar";
                             case Fault::kNone: break;
                           }
                           return "Ninguno";
                         });

// Two patches of one session into one archive: resource 1 replaced, resource 4 added.
class SesionConFallos : public ParcheoTest, public ::testing::WithParamInterface<Fault> {
 protected:
  std::filesystem::path Journal() const { return Graficos().string() + "-journal"; }

  // The archive after the session from kBase, with the patches named by `numeros`.
  std::string Sesion(platform::FaultyFileAccess& fs, platform::ScriptedMsgBox& box,
                     std::initializer_list<const char*> numeros = {"1", "4"}) {
    // Both packages are written even when numeros names one, and the archive starts from kBase
    // again, so calls do not depend on each other.
    Escribir(Graficos(), kBase);
    Escribir(Tmp("1.BMP"), "WXYZ");
    Escribir(Tmp("4.BMP"), "QRS");
    try {
      SesionDeParches sesion(fs);
      // Parchear absorbs its failure into the box, so the loop goes on: a fault that strikes once
      // during patch 1 can leave an archive with patch 4 alone.
      for (const char* n : numeros) Parchear(sesion, Carpeta(), box, TipoRecurso::Graficos, n);
      // Called explicitly because the destructor, which also terminates the session, keeps its
      // failure to itself.
      sesion.Terminar();
    } catch (const platform::FileError&) {
      // A crash, or a failed flush: what is left is for the recovery.
    }
    return Leer(Graficos());
  }
};

TEST_F(SesionConFallos, OneJournalAndOneFlushOfTheArchiveForAllItsPatches) {
  platform::FaultyFileAccess fs;
  platform::ScriptedMsgBox box;
  const std::string despues = Sesion(fs, box);
  EXPECT_TRUE(box.shown().empty());
  // "WXYZ" goes to 12 and moves the index to 16; "QRS" then overwrites that index at 16 and the
  // final one starts at 19.
  EXPECT_EQ(despues, BytesCabecera(4, 19) + "abcde" + "WXYZ" + "QRS" +
                         BytesIndice({{7, 3}, {12, 4}, {0, 0}, {0, 0}, {16, 3}}));
  std::vector<std::string> flushes;
  for (const std::string& punto : fs.trace()) {
    if (punto.starts_with("sync") || punto.starts_with("remove")) flushes.push_back(punto);
  }
  EXPECT_EQ(flushes, (std::vector<std::string>{"sync " + Journal().string(),
                                               "syncfolder " + Journal().parent_path().string(),
                                               "sync " + Graficos().string(), "remove " + Journal().string()}));
}

TEST_P(SesionConFallos, EveryPointLeavesTheArchiveAsSomeWholePatchesMadeIt) {
  const Fault fault = GetParam();
  platform::FaultyFileAccess uno, otro, limpio;
  platform::ScriptedMsgBox nada;
  // The whole states a session can end in: no patch, either one alone, or both. Each run has its
  // own file access, so that the trace of limpio, used below, holds the points of the full session
  // only.
  const std::set<std::string> posibles = {kBase, Sesion(uno, nada, {"1"}), Sesion(otro, nada, {"4"}),
                                          Sesion(limpio, nada)};
  const size_t puntos = limpio.trace().size();
  for (size_t k = 0; k < puntos; ++k) {
    SCOPED_TRACE("fallo en el punto " + std::to_string(k) + ": " + limpio.trace()[k]);
    platform::FaultyFileAccess fs;
    platform::ScriptedMsgBox box;
    fs.Arm(fault, k);
    Sesion(fs, box);
    // Runs on the real files, as the next start would. After a fault that was caught and rolled
    // back there may be no journal, and the archive must then stay as it is.
    RecuperarArchivos(Carpeta());
    const std::string archivo = Leer(Graficos());
    EXPECT_EQ(posibles.count(archivo), 1u);
    // A crash before the journal's deletion undoes the session's patches whole.
    if (fault != Fault::kFailOnce) {
      EXPECT_EQ(archivo, kBase);
    }
    EXPECT_FALSE(std::filesystem::exists(Journal()));
  }
}

INSTANTIATE_TEST_SUITE_P(Fallos, SesionConFallos,
                         ::testing::Values(Fault::kFailOnce, Fault::kCrash, Fault::kCrashLosingUnflushed),
                         [](const auto& fallo) {
                           switch (fallo.param) {
                             case Fault::kFailOnce: return "FallaUnaVez";
                             case Fault::kCrash: return "Caida";
                             // Stands for kCrashLosingUnflushed, the one value left. Another fault
                             // added to the list needs its own case, since GoogleTest rejects two
                             // cases of the same name.
                             default: return "CaidaSinVolcar";
                           }
                         });

TEST_F(ParcheoTest, NextPatchOfTheArchivePlaysBackAPendingJournal) {
  Escribir(Tmp("2.BMP"), "WXYZ");
  platform::FaultyFileAccess fs;
  // The number counts this patch's file operations. If their sequence changes, the two assertions
  // below show that 7 no longer falls inside the package's write, and it has to be moved.
  fs.Arm(Fault::kCrash, 7);
  Parchear(fs, Carpeta(), box_, TipoRecurso::Graficos, "2");
  // Stopped halfway through the package's bytes, written over the old index.
  ASSERT_EQ(fs.trace().back(), "write " + Graficos().string());
  ASSERT_NE(Leer(Graficos()), kBase);
  // The journal is found whatever the case of its name.
  std::filesystem::rename(Graficos().string() + "-journal",
                          Carpeta() / "Graficos" / "graficos.vdr-JOURNAL");

  // A fresh box drops whatever the stopped patch reported, so the check below concerns the second
  // patch alone.
  box_ = platform::ScriptedMsgBox();
  Parchea("2");
  EXPECT_TRUE(box_.shown().empty());
  // The same bytes as a patch of the untouched kBase: the package has overwritten part of the
  // index at 12, so the journal must be played back before that index is read.
  EXPECT_EQ(Leer(Graficos()),
            BytesCabecera(2, 16) + "abcde" + "WXYZ" + BytesIndice({{7, 3}, {10, 2}, {12, 4}}));
  // One entry means just the archive: the journal under its changed name is gone and the new patch
  // left none of its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Carpeta() / "Graficos"),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace updater
