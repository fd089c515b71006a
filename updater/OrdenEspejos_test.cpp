#include "updater/OrdenEspejos.h"

#include <gtest/gtest.h>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using prueba::Escribir;
using prueba::Leer;
using Orden = std::vector<std::string>;

// Draws that put each new mirror first.
size_t Delante(size_t) { return 0; }

TEST(OrdenDeEspejos, DrawnOnceThenKeptAsMirrorsComeAndGo) {
  platform::TempFolder prog;
  std::filesystem::create_directory(prog.path() / "tmp");
  const auto archivo = prog.path() / "tmp" / ".espejos";

  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "b", "c"}, Delante), (Orden{"c", "b", "a"}));
  EXPECT_EQ(Leer(archivo), "valdoria-espejos 1\nc\nb\na\n");
  // Another draw does not change a kept order.
  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "b", "c"}, [](size_t n) { return n - 1; }), (Orden{"c", "b", "a"}));
  // A mirror dropped from the settings goes; a new one gets a place of its own.
  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "d", "c"}, Delante), (Orden{"d", "c", "a"}));
  EXPECT_EQ(Leer(archivo), "valdoria-espejos 1\nd\nc\na\n");
  EXPECT_TRUE(OrdenDeEspejos(prog.path(), {}, Delante).empty());

  // A file that is not one of ours, or cut short, is drawn again.
  Escribir(archivo, "a\nb\n");
  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "b"}, Delante), (Orden{"b", "a"}));
  Escribir(archivo, "valdoria-espejos 1\na\nb");
  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "b"}, Delante), (Orden{"b", "a"}));
  EXPECT_EQ(Leer(archivo), "valdoria-espejos 1\nb\na\n");
}

TEST(OrdenDeEspejos, WithoutADownloadFolderTheOrderServesThisRunOnly) {
  platform::TempFolder prog;
  EXPECT_EQ(OrdenDeEspejos(prog.path(), {"a", "b"}, Delante), (Orden{"b", "a"}));
  EXPECT_TRUE(std::filesystem::is_empty(prog.path()));
}

}  // namespace
}  // namespace updater
