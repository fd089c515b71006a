// A package that carries a new Updater.exe while Updater.exe runs: whatever step of the
// replacement a kill stops, Updater.exe is there and starts, the next run puts the new version in
// place, and what the kill left is gone once the runs after it have ended. A stand-in for the
// program (testing/UpdaterDePrueba.cpp) runs the same code and is killed at each step in turn.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/os/TempFolder.h"
#include "platform/os/TemporaryName.h"
#include "testing/UpdaterDePrueba.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kEspera = 60000;  // ms; a stand-in or its copy that takes longer has hung

// Waits for the process and gives its exit status; ~0u when it cannot be waited for.
DWORD Esperar(HANDLE proceso) {
  DWORD status = ~0u;
  if (::WaitForSingleObject(proceso, kEspera) != WAIT_OBJECT_0 || !::GetExitCodeProcess(proceso, &status)) status = ~0u;
  ::CloseHandle(proceso);
  return status;
}

// Runs `programa orden` with VALDORIA_MATAR_EN set to `matar` ("" for none) and gives its status;
// `pid` gets its process id.
DWORD Ejecutar(const fs::path& programa, const char* orden, const std::string& matar = "", DWORD* pid = nullptr) {
  ::SetEnvironmentVariableA("VALDORIA_MATAR_EN", matar.empty() ? nullptr : matar.c_str());
  std::wstring command = L"\"" + programa.native() + L"\" " + fs::path(orden).native();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL ok = ::CreateProcessW(programa.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   programa.parent_path().c_str(), &startup, &started);
  ::SetEnvironmentVariableA("VALDORIA_MATAR_EN", nullptr);
  if (!ok) return ~0u;
  if (pid != nullptr) *pid = started.dwProcessId;
  ::CloseHandle(started.hThread);
  return Esperar(started.hProcess);
}

// Returns once the finishing copy `pid` has ended (at once when it already has: a copy killed at
// its first step may be gone before it is looked for, so its status is not asked for; what it
// left in the folder tells).
void EsperarCopia(DWORD pid) {
  const HANDLE proceso = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (proceso != nullptr) Esperar(proceso);
}

std::set<std::string> Nombres(const fs::path& carpeta) {
  std::set<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta)) nombres.insert(e.path().filename().string());
  return nombres;
}

// The name of the finishing copy that the run `pid` made.
std::string CopiaDe(DWORD pid) {
  return platform::TemporaryName(platform::TemporaryKind::kSetAside, "Updater.exe", std::to_string(pid));
}

TEST(ReemplazoDelPrograma, AKillAtEveryStepLeavesAProgramThatStartsAndTheNextRunsFinishAndClean) {
  struct Caso {
    std::string matar;
    bool enLaCopia;       // the step is in the finishing copy, not in the run
    bool nuevoTrasMatar;  // the new version is in place right after the kill
    bool nuevoTrasCorrer;  // and after the next run (else that run's package installs it again)
  };
  const Caso casos[] = {
      {"", false, true, true},
      {prueba::kAntesDeReemplazar, false, false, false},
      {prueba::kDespuesDeReemplazar, false, false, true},
      {prueba::kCopiaHecha, false, false, true},
      {prueba::kAntesDeRenombrar, true, false, true},
      {prueba::kDespuesDeRenombrar, true, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("killed at: " + (c.matar.empty() ? std::string("no step") : c.matar));
    platform::TempFolder carpeta;
    const fs::path programa = carpeta.path() / "Updater.exe";
    fs::copy_file(UPDATER_DE_PRUEBA, programa);

    const DWORD instalar = Ejecutar(programa, "instalar", c.matar);
    if (c.matar.empty() || c.enLaCopia) {
      ASSERT_NE(instalar, 0u) << "the run started no finishing copy";
      ASSERT_EQ(instalar % 4, 0u) << "the run failed with status " << instalar;
      EsperarCopia(instalar);
    } else {
      ASSERT_EQ(instalar, prueba::kMatado) << "the step was never reached";
    }
    EXPECT_EQ(Ejecutar(programa, "version"), c.nuevoTrasMatar ? 2u : 1u) << "Updater.exe does not start as expected";

    // The next run: its cleanup, then the finishing of what waits. Its own copy, if it made one,
    // goes with the run after it.
    DWORD siguiente = 0;
    const DWORD correr = Ejecutar(programa, "correr", "", &siguiente);
    ASSERT_EQ(correr % 4, 0u) << "the next run failed with status " << correr;
    if (correr != 0) EsperarCopia(correr);
    EXPECT_EQ(Ejecutar(programa, "version"), c.nuevoTrasCorrer ? 2u : 1u);
    std::set<std::string> esperados = {"Updater.exe"};
    if (correr != 0) esperados.insert(CopiaDe(siguiente));
    EXPECT_EQ(Nombres(carpeta.path()), esperados);
    EXPECT_EQ(Ejecutar(programa, "correr"), 0u) << "nothing waits any longer";
    EXPECT_EQ(Nombres(carpeta.path()), std::set<std::string>{"Updater.exe"});
  }
}

}  // namespace
}  // namespace updater
