// The releases of a game's whole life (EscenarioPublicaciones) with the Windows build's
// Updater.exe under Wine, in terminal mode. Run by the Windows stage of the tests, in that stage's
// Wine prefix, with VALDORIA_WINDOWS_E2E=1; elsewhere it skips when the build or the prefix is
// missing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/EscenarioPublicaciones.h"

namespace updater::release {
namespace {

TEST(UpdaterWindows, EveryPlayerEndsWithTheSameInstallationAcrossReleasesAndAKeyChange) {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* stage = std::getenv("VALDORIA_WINDOWS_E2E");
  if (prefix == nullptr || !std::filesystem::exists(UPDATER_WINDOWS_PROGRAMA)) {
    if (stage != nullptr && std::string(stage) == "1") FAIL() << "no Wine prefix or no " << UPDATER_WINDOWS_PROGRAMA;
    GTEST_SKIP() << "needs the Windows build and a Wine prefix (the Windows stage of scripts/test)";
  }
  // Wine keeps files of its own in HOME: not in the program folders, which are compared whole.
  platform::TempFolder home;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home.path().string(),
                                        "WINEPREFIX=" + std::string(prefix), "WINEDEBUG=-all",
                                        "WINEDLLOVERRIDES=mscoree,mshtml=", "UPDATER_TERMINAL=1"};
  prueba::EscenarioPublicaciones escenario(
      [](const std::filesystem::path& prog) {
        std::filesystem::copy_file(UPDATER_WINDOWS_PROGRAMA, prog / "Updater.exe");
      },
      [&env](const std::filesystem::path& prog) {
        return prueba::Ejecutar("/usr/bin/wine", "n\n", env, {(prog / "Updater.exe").string()});
      });
  escenario.Ejecutar();
}

}  // namespace
}  // namespace updater::release
