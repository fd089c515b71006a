// The DLL's PE32 image as the loader maps it: exactly the names of Orvane3.exports exported,
// undecorated, and nothing imported but system DLLs (the runtimes are linked in).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

namespace {

// Loads the DLL for the length of a test and reads its headers in memory. An HMODULE is the
// image's base address, and the loader has already placed the sections, so base plus a relative
// address is a usable pointer. The accessors need a non-null module, which the tests assert first.
struct Image {
  HMODULE module = LoadLibraryA(ORVANE3_DLL);
  ~Image() {
    if (module != nullptr) FreeLibrary(module);
  }
  const BYTE* base() const { return reinterpret_cast<const BYTE*>(module); }
  const IMAGE_NT_HEADERS32* nt() const {
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base() + reinterpret_cast<const IMAGE_DOS_HEADER*>(base())->e_lfanew);
  }
  const IMAGE_DATA_DIRECTORY& directory(int entry) const { return nt()->OptionalHeader.DataDirectory[entry]; }
};

TEST(Orvane3Dll, ExportsExactlyTheListUndecorated) {
  Image image;
  ASSERT_NE(image.module, nullptr);
  EXPECT_EQ(image.nt()->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  const auto& dir = image.directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image.base() + dir.VirtualAddress);
  // The table holds relative addresses, not pointers; each one needs the base added to reach its
  // zero-terminated name.
  const auto* names = reinterpret_cast<const DWORD*>(image.base() + exports->AddressOfNames);
  std::set<std::string> exported;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    exported.insert(reinterpret_cast<const char*>(image.base() + names[i]));
  }
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);  // nothing by ordinal alone

  std::ifstream in(ORVANE3_EXPORTS);
  ASSERT_TRUE(in) << ORVANE3_EXPORTS;
  std::set<std::string> listed;
  for (std::string line; std::getline(in, line);) {
    // In a list with CRLF line ends, getline leaves the '\r', and no name would match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines that start with anything but a letter or underscore are skipped. The cast matters
    // because isalpha is undefined for negative char values.
    if (!line.empty() && (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_')) listed.insert(line);
  }
  // Pins the number of distinct names, so a name dropped from both the DLL and the list still
  // fails.
  EXPECT_EQ(listed.size(), 42u);
  EXPECT_EQ(exported, listed);
}

TEST(Orvane3Dll, ImportsOnlySystemLibraries) {
  Image image;
  ASSERT_NE(image.module, nullptr);
  const std::set<std::string> system = {"kernel32.dll", "advapi32.dll", "ole32.dll", "oleaut32.dll",
                                        "msvcrt.dll",   "user32.dll",   "ntdll.dll"};
  const auto& dir = image.directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  // The import table carries no count; a zeroed descriptor ends it.
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.base() + dir.VirtualAddress); d->Name != 0;
       ++d) {
    std::string name = reinterpret_cast<const char*>(image.base() + d->Name);
    // DLL names ignore case but the set does not: "KERNEL32.dll" has to become "kernel32.dll" to
    // be found.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(system.count(name)) << name;
  }
}

}  // namespace
