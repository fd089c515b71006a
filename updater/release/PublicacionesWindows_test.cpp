// The releases of a game's whole life (EscenarioPublicaciones) with the Windows build's
// Updater.exe under Wine, in terminal mode. Run by the Windows stage of the tests, in that stage's
// Wine prefix, with VALDORIA_WINDOWS_E2E=1; elsewhere it skips when the build or the prefix is
// missing.
#include <gtest/gtest.h>

#include "testing/EscenarioPublicaciones.h"
#include "testing/WindowsStage.h"

namespace updater::release {
namespace {

TEST(UpdaterWindows, EveryPlayerEndsWithTheSameInstallationAcrossReleasesAndAKeyChange) {
  const std::string prefix = prueba::PrefijoDeLaEtapa();
  if (prefix.empty()) return;
  const platform::TempFolder home;
  std::vector<std::string> env = prueba::EntornoWine(prefix, home.path());
  env.push_back("UPDATER_TERMINAL=1");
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
