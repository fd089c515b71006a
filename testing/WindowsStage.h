// The fixture of the Linux tests that run the Windows build's Updater.exe under Wine: they run in
// the Windows stage of the tests (VALDORIA_WINDOWS_E2E=1, its Wine prefix in WINEPREFIX), where a
// missing build or prefix fails them; elsewhere (a developer's ctest of the Linux build) they skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace updater::prueba {

// The stage's Wine prefix. Empty when the Windows build or the prefix is missing: the test has
// then failed (in the stage) or been skipped (elsewhere), and the caller returns.
inline std::string PrefijoDeLaEtapa() {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* stage = std::getenv("VALDORIA_WINDOWS_E2E");
  if (prefix != nullptr && *prefix != '\0' && std::filesystem::exists(UPDATER_WINDOWS_PROGRAMA)) return prefix;
  if (stage != nullptr && std::string(stage) == "1") {
    [] { FAIL() << "no Wine prefix or no " << UPDATER_WINDOWS_PROGRAMA; }();
  } else {
    [] { GTEST_SKIP() << "needs the Windows build and a Wine prefix (the Windows stage of scripts/test)"; }();
  }
  return {};
}

// The environment of a Windows program under the stage's Wine: a HOME of its own (Wine keeps files
// there, which must not land in the folders the tests compare), no debug output, no offer to
// install Wine's .NET or browser.
inline std::vector<std::string> EntornoWine(const std::string& prefix, const std::filesystem::path& home) {
  return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "WINEPREFIX=" + prefix, "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=mscoree,mshtml="};
}

class WindowsStageTest : public ::testing::Test {
 protected:
  // Derived fixtures call it first and stop when IsSkipped() or HasFatalFailure().
  void SetUp() override { prefix_ = PrefijoDeLaEtapa(); }

  std::string prefix_;
};

}  // namespace updater::prueba
