#include "updater/archive/Parcheo.h"

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "updater/archive/ArchivoDePrueba.h"

namespace updater {
namespace {

using namespace prueba;

// Two resources: 0 is "abc" at position 7, 1 is "de" at position 10; the index follows at 12.
const std::string kBase = Cabecera(1, 12) + "abcde" + Indice({{7, 3}, {10, 2}});

class ParcheoTest : public ::testing::Test {
 protected:
  std::filesystem::path Carpeta() const { return dir_.path(); }
  std::filesystem::path Graficos() const { return dir_.path() / "Graficos" / "Graficos.VDR"; }
  std::filesystem::path Tmp(const std::string& nombre) const { return dir_.path() / "TMP" / nombre; }

  void SetUp() override {
    Escribir(Graficos(), kBase);
    std::filesystem::create_directories(dir_.path() / "TMP");
  }

  void Parchea(const std::string& numero) {
    Parchear(Carpeta(), box_, TipoRecurso::Graficos, numero);
  }

  // The one error box shown, checked for its fixed parts; returns its description.
  std::string UnicoError() {
    EXPECT_EQ(box_.shown().size(), 1u);
    if (box_.shown().empty()) return "";
    const auto& shown = box_.shown().front();
    EXPECT_EQ(shown.title, "Updater");
    EXPECT_EQ(shown.style, 0);
    EXPECT_EQ(shown.text.rfind(kTextoErrorParcheo, 0), 0u) << shown.text;
    return shown.text.substr(std::min(shown.text.size(), kTextoErrorParcheo.size()));
  }

  platform::TempFolder dir_;
  platform::ScriptedMsgBox box_;
};

struct CasoParche {
  const char* nombre;
  std::string numero;
  std::string paquete;
  std::string esperado;
};

void PrintTo(const CasoParche& caso, std::ostream* os) { *os << caso.nombre; }

class ParcheoCorrecto : public ParcheoTest, public ::testing::WithParamInterface<CasoParche> {};

TEST_P(ParcheoCorrecto, WritesExactlyTheExpectedBytes) {
  const CasoParche& caso = GetParam();
  Escribir(Tmp(caso.numero + ".BMP"), caso.paquete);
  Parchea(caso.numero);
  EXPECT_TRUE(box_.shown().empty()) << box_.shown().front().text;
  EXPECT_EQ(Leer(Graficos()), caso.esperado);
  EXPECT_FALSE(std::filesystem::exists(Graficos().string() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParcheoCorrecto,
    ::testing::Values(
        // Replacing keeps the count; the old bytes stay unreferenced.
        CasoParche{"Reemplaza", "1", "WXYZ",
                   Cabecera(1, 16) + "abcde" + "WXYZ" + Indice({{7, 3}, {12, 4}})},
        CasoParche{"Recurso0", "0", "Q", Cabecera(1, 13) + "abcde" + "Q" + Indice({{12, 1}, {10, 2}})},
        CasoParche{"AnadeSiguiente", "2", "WXYZ",
                   Cabecera(2, 16) + "abcde" + "WXYZ" + Indice({{7, 3}, {10, 2}, {12, 4}})},
        CasoParche{"AnadeConHueco", "4", "WXYZ",
                   Cabecera(4, 16) + "abcde" + "WXYZ" +
                       Indice({{7, 3}, {10, 2}, {0, 0}, {0, 0}, {12, 4}})},
        CasoParche{"CerosALaIzquierda", "002", "W",
                   Cabecera(2, 13) + "abcde" + "W" + Indice({{7, 3}, {10, 2}, {12, 1}})},
        CasoParche{"Maximo", "32767", "W", [] {
                     std::string s = Cabecera(32767, 13) + "abcde" + "W" + Indice({{7, 3}, {10, 2}});
                     s += std::string(8 * 32765, '\0');
                     return s + Indice({{12, 1}});
                   }()}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

TEST_F(ParcheoTest, SecondPackageSeesTheFirstsResult) {
  Escribir(Tmp("2.BMP"), "WXYZ");
  Escribir(Tmp("1.BMP"), "uv");
  Parchea("2");
  Parchea("1");
  EXPECT_TRUE(box_.shown().empty());
  EXPECT_EQ(Leer(Graficos()),
            Cabecera(2, 18) + "abcde" + "WXYZ" + "uv" + Indice({{7, 3}, {16, 2}, {12, 4}}));
}

TEST_F(ParcheoTest, FindsPackageFolderAndArchiveWhateverTheirCase) {
  std::filesystem::rename(Carpeta() / "TMP", Carpeta() / "tmp");
  std::filesystem::rename(Carpeta() / "Graficos", Carpeta() / "graficos");
  const auto archivo = Carpeta() / "graficos" / "graficos.vdr";
  std::filesystem::rename(Carpeta() / "graficos" / "Graficos.VDR", archivo);
  Escribir(Carpeta() / "tmp" / "1.bmp", "WXYZ");
  Parchea("1");
  EXPECT_TRUE(box_.shown().empty());
  EXPECT_EQ(Leer(archivo), Cabecera(1, 16) + "abcde" + "WXYZ" + Indice({{7, 3}, {12, 4}}));
  EXPECT_FALSE(std::filesystem::exists(Carpeta() / "tmp" / "1.BMP"));
}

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
  EXPECT_EQ(Leer(interfaz), Cabecera(1, 13) + "abcde" + "j" + Indice({{7, 3}, {12, 1}}));
  EXPECT_EQ(Leer(mapas), Cabecera(1, 13) + "abcde" + "m" + Indice({{7, 3}, {12, 1}}));
  EXPECT_EQ(Leer(Graficos()), kBase);
}

struct CasoFallo {
  const char* nombre;
  std::string archivo;  // the archive's content before; "-" for no archive file
  std::string numero;
  std::string paquete;  // "-" for no package file
  std::string descripcion;  // a part of the description
};

void PrintTo(const CasoFallo& caso, std::ostream* os) { *os << caso.nombre; }

class ParcheoFallido : public ParcheoTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(ParcheoFallido, ReportsAndLeavesTheArchiveAsItWas) {
  const CasoFallo& caso = GetParam();
  if (caso.archivo == "-") {
    std::filesystem::remove(Graficos());
  } else {
    Escribir(Graficos(), caso.archivo);
  }
  if (caso.paquete != "-") Escribir(Tmp(caso.numero + ".BMP"), caso.paquete);

  Parchea(caso.numero);

  EXPECT_NE(UnicoError().find(caso.descripcion), std::string::npos) << box_.shown().front().text;
  // A missing archive is left behind as an empty file.
  EXPECT_EQ(Leer(Graficos()), caso.archivo == "-" ? "" : caso.archivo);
  EXPECT_FALSE(std::filesystem::exists(Graficos().string() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParcheoFallido,
    ::testing::Values(
        CasoFallo{"NoEsNumero", kBase, "12a", "WXYZ", "\"12a\" no es un número de recurso"},
        CasoFallo{"ConSigno", kBase, "-1", "WXYZ", "\"-1\" no es un número de recurso"},
        CasoFallo{"Decimal", kBase, "1.5", "WXYZ", "\"1.5\" no es un número de recurso"},
        CasoFallo{"PaqueteVacio", kBase, "1", "", "el paquete del recurso 1 está vacío"},
        CasoFallo{"DemasiadoGrande", kBase, "32768", "W", "32768 no cabe en el índice"},
        CasoFallo{"MuchoMasGrande", kBase, "99999999999999999999", "W",
                  "99999999999999999999 no cabe en el índice"},
        CasoFallo{"SinArchivo", "-", "1", "WXYZ", "demasiado corto para tener cabecera (0 bytes)"},
        CasoFallo{"ArchivoCorto", std::string("\1\0\7", 3), "1", "WXYZ", "demasiado corto"},
        CasoFallo{"NumArchivosNegativo", Cabecera(-2, 7) + Indice({{0, 0}}), "1", "W",
                  "indica -2 como número de recursos"},
        CasoFallo{"PosIndiceCero", Cabecera(0, 0) + Indice({{0, 0}}), "1", "W",
                  "posición 0, dentro de la cabecera"},
        CasoFallo{"PosIndiceEnCabecera", Cabecera(0, 3) + Indice({{0, 0}}), "1", "W",
                  "dentro de la cabecera"},
        CasoFallo{"PosIndiceTrasElFinal", Cabecera(0, 100) + Indice({{0, 0}}), "1", "W",
                  "sobrepasa el final del archivo (14 bytes)"},
        CasoFallo{"IndiceCortado", Cabecera(3, 12) + "abcde" + Indice({{7, 3}, {10, 2}}), "1", "W",
                  "(4 entradas desde la posición 12) sobrepasa el final"},
        CasoFallo{"EntradaFueraDeLosDatos", Cabecera(1, 12) + "abcde" + Indice({{7, 3}, {10, 3}}),
                  "1", "W", "la entrada 1 del índice (posición 10, longitud 3) queda fuera"},
        CasoFallo{"LongitudNegativa", Cabecera(1, 12) + "abcde" + Indice({{7, -1}, {10, 2}}), "1",
                  "W", "la entrada 0 del índice"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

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
  EXPECT_FALSE(std::filesystem::exists(Carpeta() / "Graficos" / "Graficos.VDR.BMP"));
  EXPECT_FALSE(std::filesystem::exists(Carpeta() / "...BMP"));
}

TEST_F(ParcheoTest, MissingArchiveFolderIsReported) {
  std::filesystem::remove_all(Carpeta() / "Mapas");
  Escribir(Tmp("1.MAP"), "m");
  Parchear(Carpeta(), box_, TipoRecurso::Mapas, "1");
  EXPECT_NE(UnicoError().find("no se pudo abrir el archivo"), std::string::npos);
}

}  // namespace
}  // namespace updater
