// Updater.exe as the loader maps it: at its start it imports only what a run in the terminal needs
// (the window's DLLs are loaded on their first use, so that a terminal run starts as fast as a bare
// process), and only system DLLs (the runtimes are linked in).
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

TEST(UpdaterExe, ImportsAtItsStartOnlyWhatATerminalRunNeeds) {
  // Mapped as an image without loading what it imports.
  const HMODULE module = ::LoadLibraryExA(UPDATER_EXE, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(module, nullptr) << UPDATER_EXE;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::set<std::string> imported;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    imported.insert(name);
  }
  ::FreeLibrary(module);
  EXPECT_EQ(imported, (std::set<std::string>{"advapi32.dll", "kernel32.dll", "msvcrt.dll", "winhttp.dll", "ws2_32.dll"}));
}

}  // namespace
