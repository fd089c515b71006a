// The fixture of the Linux tests that run the Windows build's Updater.exe under Wine: they run in
// the Windows stage of the tests (VALDORIA_WINDOWS_E2E=1, its Wine prefix in WINEPREFIX), where a
// missing build or prefix fails them; elsewhere (a developer's ctest of the Linux build) they skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace updater::prueba {

class WindowsStageTest : public ::testing::Test {
 protected:
  // Derived fixtures call it first and stop when IsSkipped() or HasFatalFailure().
  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* stage = std::getenv("VALDORIA_WINDOWS_E2E");
    if (prefix == nullptr || !std::filesystem::exists(UPDATER_WINDOWS_PROGRAMA)) {
      if (stage != nullptr && std::string(stage) == "1") FAIL() << "no Wine prefix or no " << UPDATER_WINDOWS_PROGRAMA;
      GTEST_SKIP() << "needs the Windows build and a Wine prefix (the Windows stage of scripts/test)";
    }
    prefix_ = prefix;
  }

  std::string prefix_;
};

}  // namespace updater::prueba
