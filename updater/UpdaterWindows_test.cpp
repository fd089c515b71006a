// The Windows build's Updater.exe end to end under Wine, in terminal mode (UPDATER_TERMINAL=1):
// copied into a program folder of its own with a Windows program standing in for the game, served
// by a real nginx on 127.0.0.1, answers on standard input. Run by the Windows stage of the tests,
// in that stage's Wine prefix (WINEPREFIX), after the Windows build, with VALDORIA_WINDOWS_E2E=1;
// elsewhere (a developer's ctest of the Linux build) they skip when the build or the prefix is
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <cstdlib>
#include <thread>

#include "platform/TempFolder.h"
#include "platform/TestNginx.h"
#include "platform/TestZip.h"
#include "updater/UpdaterProcess.h"
#include "updater/archive/ArchivoDePrueba.h"

namespace updater {
namespace {

using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

constexpr const char* kConfigs = "[INIT]\r\nversion=3\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n";

class UpdaterWindows : public ::testing::Test {
 protected:
  UpdaterWindows() : nginx(www.path()) {}

  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* stage = std::getenv("VALDORIA_WINDOWS_E2E");
    if (prefix == nullptr || !std::filesystem::exists(UPDATER_WINDOWS_PROGRAMA)) {
      if (stage != nullptr && std::string(stage) == "1") FAIL() << "no Wine prefix or no " << UPDATER_WINDOWS_PROGRAMA;
      GTEST_SKIP() << "needs the Windows build and a Wine prefix (the Windows stage of scripts/test)";
    }
    prefix_ = prefix;
    std::filesystem::copy_file(UPDATER_WINDOWS_PROGRAMA, prog.path() / "Updater.exe");
    std::filesystem::copy_file(VALDORIA_DE_PRUEBA, prog.path() / "Valdoria.exe");
    Escribir(prog.path() / "Configs.ini", kConfigs);
    Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=" + nginx.Host() + "\r\nWebSite=www.valdoria.example\r\n");
    std::filesystem::create_directory(prog.path() / "TMP");
    Escribir(prog.path() / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
  }

  void Publicar(const std::string& path, const std::string& bytes) { Escribir(www.path() / path, bytes); }
  std::string Url(const std::string& path) const { return "http://" + nginx.Host() + "/" + path; }

  prueba::Salida Run(const std::string& input) {
    return prueba::Ejecutar("/usr/bin/wine", input,
                            {"PATH=/usr/bin:/bin", "HOME=" + home.path().string(), "WINEPREFIX=" + prefix_,
                             "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "UPDATER_TERMINAL=1"},
                            {(prog.path() / "Updater.exe").string()});
  }

  // Every name in the program folder, folders marked with a final "/".
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(prog.path())) {
      names.insert(std::filesystem::relative(e.path(), prog.path()).generic_string() + (e.is_directory() ? "/" : ""));
    }
    return names;
  }

  std::string prefix_;
  // Wine keeps files of its own in HOME: not in the program folder, whose every name is checked.
  platform::TempFolder prog, www, home;
  platform::TestNginx nginx;
};

TEST_F(UpdaterWindows, NoUpdatesAvailable) {
  Publicar("updater.txt", "3#" + Url("3.zip"));
  const prueba::Salida s = Run("");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\n"
            "No hay actualizaciones disponibles\n"
            "Valdoria - Brisvel\n"
            "No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en www.valdoria.example .\n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdaterWindows, UpdatesInstalledThenTheGameStarted) {
  platform::TempFolder zips;
  platform::testzip::WriteZip(zips.path() / "8.zip", {{"Graficos/", 'd', ""}, {"graficos/Nuevo.txt", 'f', "nuevo"}});
  Publicar("updater.txt", "5#" + Url("p/7.map") + "#8#" + Url("p/8.zip"));
  Publicar("p/7.map", "MAPA");
  Publicar("p/8.zip", Leer(zips.path() / "8.zip"));
  std::filesystem::create_directory(prog.path() / "graficos");

  prueba::Salida s = Run("S\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 2 actualizaciones\n"
            "Descargando 2 de 2 actualizaciones\nInstalando actualizaciones\nEl juego fue actualizado correctamente\n"
            "Valdoria - Brisvel\nLa descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?\n(S/N) ");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"),
            "[INIT]\r\nversion= 8\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR"),
            BytesCabecera(7, 11) + "MAPA" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 4}}));
  EXPECT_EQ(Leer(prog.path() / "graficos/Nuevo.txt"), "nuevo");
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
  for (int i = 0; i < 1000 && !std::filesystem::exists(prog.path() / "iniciado.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Leer(prog.path() / "iniciado.txt"), "0\n") << "started with no arguments in the program folder";
}

TEST_F(UpdaterWindows, AHostilePackageChangesNothingAndAFailedDownloadStopsTheRun) {
  platform::TempFolder zips;
  platform::testzip::WriteZip(zips.path() / "4.zip", {{"bien.txt", 'f', "x"}, {"../fuera.txt", 'f', "x"}});
  Publicar("updater.txt", "4#" + Url("p/4.zip"));
  Publicar("p/4.zip", Leer(zips.path() / "4.zip"));
  const std::set<std::string> before = Names();
  prueba::Salida s = Run("n\n");
  EXPECT_NE(s.out.find("Se rechazó el paquete 4.zip: la entrada \"../fuera.txt\" sale de la carpeta de destino"),
            std::string::npos)
      << s.out;
  EXPECT_FALSE(std::filesystem::exists(prog.path().parent_path() / "fuera.txt"));
  EXPECT_FALSE(std::filesystem::exists(prog.path() / "bien.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));

  Escribir(prog.path() / "Configs.ini", kConfigs);
  Publicar("updater.txt", "4#" + Url("p/falta.zip"));
  s = Run("");
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 1 actualizaciones\n"
            "Valdoria - Brisvel\nNo se pudieron descargar las actualizaciones: " + Url("p/falta.zip") +
                " (el servidor respondió con el estado HTTP 404). No se instaló nada; se volverá a intentar en el "
                "próximo inicio.\n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
  EXPECT_EQ(Names(), before);
}

}  // namespace
}  // namespace updater
