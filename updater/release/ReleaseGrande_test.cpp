// A long-lived game's release: 5,000 list entries, a manifest of about 1.1 MiB (far past the 64 KiB
// that the crypto library's S-expressions hold, and past the list's own size limit), signed by the
// built publicar and served by nginx;
// the built Updater, and the Windows build's Updater.exe under Wine, install its newest entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"
#include "testing/InstalacionDePrueba.h"
#include "testing/TestZip.h"
#include "testing/UpdaterProcess.h"
#include "testing/WindowsStage.h"

namespace updater::release {
namespace {

using ::testing::HasSubstr;
using prueba::Escribir;
using prueba::Leer;

constexpr int kVersiones = 50;
constexpr int kPaquetesPorVersion = 102;  // every version but the last; 49 * 102 + 2 = 5,000 entries

class ReleaseGrande : public prueba::InstalacionDePrueba<> {
 protected:
  // The release, signed, and `programa` laid into the program folder as `nombre`, the installation
  // at the version before the last.
  void PublicarEInstalar(const std::filesystem::path& programa, const std::string& nombre) {
    const std::string privada = (claves.path() / "k").string();
    const std::string publica = Ejecutar({"claves", privada}).substr(0, 44);
    for (int v = 1; v < kVersiones; ++v) {
      std::vector<std::string> args = {"nueva", www.path().string(), std::to_string(v), "http://" + nginx.Host()};
      for (int i = 0; i < kPaquetesPorVersion; ++i) {
        // Long names, as a game's resources have: the manifest passes the list's own 1 MiB limit.
        const std::filesystem::path p =
            paquetes.path() / ("v" + std::to_string(v) + "-" + std::to_string(i) + "-" + std::string(100, 'x') + ".dat");
        Escribir(p, "paquete " + std::to_string(v) + "." + std::to_string(i));
        args.push_back(p.string());
      }
      Ejecutar(args);
    }
    platform::testzip::WriteZip(paquetes.path() / "nuevo1.zip", {{"Datos/uno.txt", 'f', "uno"}});
    platform::testzip::WriteZip(paquetes.path() / "nuevo2.zip", {{"Datos/dos.txt", 'f', "dos"}});
    Ejecutar({"nueva", www.path().string(), std::to_string(kVersiones), "http://" + nginx.Host(),
              (paquetes.path() / "nuevo1.zip").string(), (paquetes.path() / "nuevo2.zip").string()});
    Ejecutar({"firmar", privada, www.path().string()});
    EXPECT_GT(std::filesystem::file_size(www.path() / "updater.txt.sig"), 1024u * 1024u);
    Instalar(programa, nombre, "[INIT]\r\nversion=" + std::to_string(kVersiones - 1) + "\r\n");
    EscribirUpdaterIni("PublicKey=" + publica + "\r\n");
  }

  std::string Ejecutar(const std::vector<std::string>& args) {
    prueba::Salida s = prueba::Ejecutar(PUBLICAR_PROGRAMA, "", {"PATH=/usr/bin:/bin"}, args, true);
    EXPECT_EQ(s.status, 0) << s.out;
    return s.out;
  }

  void EsperarInstalado(const prueba::Salida& s) {
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_THAT(s.out, HasSubstr("Descargando 2 de 2 actualizaciones\nInstalando actualizaciones\n"
                                 "El juego fue actualizado correctamente\n"));
    EXPECT_EQ(Leer(prog.path() / "Configs.ini"), "[INIT]\r\nversion= " + std::to_string(kVersiones) + "\r\n");
    EXPECT_EQ(Leer(prog.path() / "Datos/uno.txt"), "uno");
    EXPECT_EQ(Leer(prog.path() / "Datos/dos.txt"), "dos");
  }

  platform::TempFolder claves, paquetes;
};

TEST_F(ReleaseGrande, TheUpdaterInstallsTheNewestEntriesOfA5000EntryRelease) {
  PublicarEInstalar(UPDATER_PROGRAMA, "Updater");
  EsperarInstalado(prueba::Ejecutar(prog.path() / "Updater", "n\n", {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string()}));
}

// Run by the Windows stage of the tests (VALDORIA_WINDOWS_E2E=1, its Wine prefix in WINEPREFIX).
class UpdaterWindows : public ReleaseGrande {};

TEST_F(UpdaterWindows, TheWindowsUpdaterInstallsTheNewestEntriesOfA5000EntryRelease) {
  const std::string prefix = prueba::PrefijoDeLaEtapa();
  if (prefix.empty()) return;
  PublicarEInstalar(UPDATER_WINDOWS_PROGRAMA, "Updater.exe");
  const platform::TempFolder home;
  std::vector<std::string> env = prueba::EntornoWine(prefix, home.path());
  env.push_back("UPDATER_TERMINAL=1");
  EsperarInstalado(prueba::Ejecutar("/usr/bin/wine", "n\n", env, {(prog.path() / "Updater.exe").string()}));
}

}  // namespace
}  // namespace updater::release
