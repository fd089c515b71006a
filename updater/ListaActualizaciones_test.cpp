/*
 * Checks the list parser with tables of literal lists, then the fetch and parse together through a
 * scripted connection that needs no network. Successful cases compare the count, the new version
 * and the stored entries; failing ones look for a telling piece of the message, so that a failure
 * for the wrong reason does not pass.
 */
#include "updater/ListaActualizaciones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/ErrorActualizacion.h"

namespace updater {
namespace {

struct Esperado {
  std::string URL;
  std::string Archivo;
};

// One list with the installed version it is read against and the state expected afterwards.
// `nombre` labels the case in a failure report.
struct ListaCase {
  const char* nombre;
  std::string lista;
  int16_t versionActual;
  int16_t resultado;
  int16_t versionNueva;  // VersionNueva starts at 0
  std::vector<Esperado> entradas;
};

// A case with result 0 also expects VersionNueva to be 0, which shows that skipped entries do not
// touch it.
TEST(LeerListaActualizaciones, FillsTheTableWithNewerEntries) {
  const ListaCase cases[] = {
      {"empty document", "", 1, 0, 0, {}},
      {"no # even with a number", "5", 1, 0, 0, {}},
      {"# alone, installed 0", "#", 0, 0, 0, {}},
      {"equal version is not newer", "3#http://h/a.zip", 3, 0, 0, {}},
      {"one newer", "4#http://h/p/12.BMP", 3, 1, 4, {{"http://h/p/12.BMP", "12.BMP"}}},
      {"last newer wins, not largest", "3#http://h/a.zip#2#http://h/b.zip", 1, 2, 2,
       {{"http://h/a.zip", "a.zip"}, {"http://h/b.zip", "b.zip"}}},
      {"older entries skipped", "1#http://h/a#5#http://h/b#2#http://h/c", 2, 1, 5, {{"http://h/b", "b"}}},
      {"decimals, halves to even", "2.5#http://h/x.MAP", 2, 1, 2, {{"http://h/x.MAP", "x.MAP"}}},
      {"1.5 recorded as 2", "1.5#http://h/x", 1, 1, 2, {{"http://h/x", "x"}}},
      {"text after the number", "7abc#http://h/7.zip", 6, 1, 7, {{"http://h/7.zip", "7.zip"}}},
      {"letter first reads 0", "x7#http://h/7.zip", 0, 0, 0, {}},
      {"blanks and line breaks", " 1 0 \r\n#http://h/10.zip\r\n", 9, 1, 10,
       {{"http://h/10.zip\r\n", "10.zip\r\n"}}},
      {"URL ending in / gives an empty name", "2#http://h/dir/", 1, 1, 2, {{"http://h/dir/", ""}}},
      {"same URL twice gives two entries", "2#http://h/a#3#http://h/a", 1, 2, 3,
       {{"http://h/a", "a"}, {"http://h/a", "a"}}},
      {"trailing # gives a skipped empty version", "2#http://h/a#", 1, 1, 2, {{"http://h/a", "a"}}},
      {"# alone is newer for a negative version", "#/", -1, 1, 0, {{"/", ""}}},
      {"older version without URL is not looked at", "2#http://h/a#1", 1, 1, 2, {{"http://h/a", "a"}}},
      {"older URL without / is not looked at", "1#nourl#2#http://h/b", 1, 1, 2, {{"http://h/b", "b"}}},
  };
  for (const ListaCase& c : cases) {
    SCOPED_TRACE(c.nombre);
    // A fresh state for each case, because the parser adds to the count it finds.
    EstadoActualizacion estado;
    estado.VersionActual = c.versionActual;
    EXPECT_EQ(LeerListaActualizaciones(c.lista, estado), c.resultado);
    EXPECT_EQ(estado.CantidadActualizaciones, c.resultado);
    EXPECT_EQ(estado.VersionNueva, c.versionNueva);
    for (size_t i = 0; i < c.entradas.size(); ++i) {
      // The table is indexed from 1, the expected vector from 0.
      EXPECT_EQ(estado.Actualizaciones(static_cast<int>(i) + 1).URL, c.entradas[i].URL);
      EXPECT_EQ(estado.Actualizaciones(static_cast<int>(i) + 1).Archivo, c.entradas[i].Archivo);
    }
  }
}

std::string Entradas(int count) {
  std::string lista;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) lista += "#";
    lista += std::to_string(i) + "#http://h/" + std::to_string(i) + ".zip";
  }
  return lista;
}

// The largest list that fits. Version 1 must count as newer too, so this relies on a fresh state
// having an installed version below 1.
TEST(LeerListaActualizaciones, FiftyNewerEntriesFillTheTable) {
  EstadoActualizacion estado;
  EXPECT_EQ(LeerListaActualizaciones(Entradas(50), estado), 50);
  EXPECT_EQ(estado.VersionNueva, 50);
  EXPECT_EQ(estado.Actualizaciones(50).Archivo, "50.zip");
}

TEST(LeerListaActualizaciones, MalformedNewerEntriesStopTheRun) {
  // The two "Desbordamiento" cases fail at different points: 40000 reads well but does not fit the
  // 16-bit VersionNueva, while the nine-digit hexadecimal number already fails in Val, before any
  // comparison with the installed version. A null message marks a list that must be read without
  // failure.
  const std::pair<std::string, const char*> cases[] = {
      {Entradas(51), "más de 50"},
      {"2#http://h/a#3", "no tiene dirección"},
      {"2#sin-barra", "no contiene \"/\""},
      {"40000#http://h/a", "Desbordamiento"},
      {"-40000#http://h/a", nullptr},  // older than the installed version: skipped, no failure
      {"&H100000000#http://h/a", "Desbordamiento"},
  };
  for (const auto& [lista, mensaje] : cases) {
    SCOPED_TRACE(lista.substr(0, 40));
    EstadoActualizacion estado;
    if (mensaje == nullptr) {
      EXPECT_EQ(LeerListaActualizaciones(lista, estado), 0);
      continue;
    }
    try {
      LeerListaActualizaciones(lista, estado);
      // Reached only when the parser returned normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const ErrorActualizacion& e) {
      EXPECT_NE(std::string(e.what()).find(mensaje), std::string::npos) << e.what();
    }
  }
}

// Records each call in order and answers with `body`, or throws a TransferError when `fail` is
// set, so the tests can check both the sequence and the error path.
class ScriptedInet : public platform::Inet {
 public:
  std::vector<std::string> calls;
  std::string body;
  bool fail = false;
  void SetURL(std::string url) override { calls.push_back("SetURL " + url); }
  std::string OpenURL() override {
    calls.push_back("OpenURL");
    if (fail) throw platform::TransferError("el servidor respondió con el estado HTTP 404");
    return body;
  }
};

TEST(BuscarActualizaciones, SetsTheUrlThenOpensItOnce) {
  ScriptedInet inet;
  inet.body = "2#http://h/2.zip";
  EstadoActualizacion estado;
  estado.VersionActual = 1;
  EXPECT_EQ(BuscarActualizaciones(inet, "http://h/updater.txt", estado), 1);
  // Comparing the whole vector also rules out a second fetch or a URL set after the opening.
  EXPECT_EQ(inet.calls, (std::vector<std::string>{"SetURL http://h/updater.txt", "OpenURL"}));
}

TEST(BuscarActualizaciones, AFailedFetchStopsTheRunWithItsReason) {
  ScriptedInet inet;
  inet.fail = true;
  EstadoActualizacion estado;
  try {
    BuscarActualizaciones(inet, "http://h/updater.txt", estado);
    FAIL() << "no failure";
  } catch (const ErrorActualizacion& e) {
    // The full text is compared to fix how the address and the transfer reason are joined,
    // including the final period.
    EXPECT_STREQ(e.what(),
                 "No se pudo obtener la lista de actualizaciones de http://h/updater.txt: el servidor "
                 "respondió con el estado HTTP 404.");
  }
}

}  // namespace
}  // namespace updater
