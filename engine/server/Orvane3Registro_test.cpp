// Registration and unregistration of the built library in a registry file of a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testing/Orvane3TestLibrary.h"
#include "platform/os/AtomicFile.h"
#include "platform/com/RegistryFile.h"
#include "platform/os/TempFolder.h"

namespace orvane3 {
namespace {

using testing::Library;

// Points the library at a registry file of its own for each test through an environment variable.
// The variable has to be set before Register or Unregister is called, and it is removed afterwards
// so that it does not reach later tests.
class Orvane3Registro : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder "datos" is not made here. A test that registers without creating it also shows
    // that registration makes the missing folder.
    file_ = temp_.path() / "datos" / "registry.reg";
    ::setenv("ORVANE3_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("ORVANE3_REGISTRY"); }

  // Uses EXPECT because the ASSERT macros need a function that returns void. After a failed read
  // the test goes on with whatever text is there.
  std::string Text() {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(file_, text));
    return text;
  }
  platform::RegistryFile Parsed() {
    platform::RegistryFile reg;
    EXPECT_TRUE(reg.Parse(Text()));
    return reg;
  }

  platform::TempFolder temp_;
  std::filesystem::path file_;
};

// The identities are written out as text and not built from the GUID constants, so a changed
// constant makes the comparisons below fail.
const std::string kR = "HKEY_CLASSES_ROOT\\";
const std::string kT = "{535A0510-97AF-4477-83EA-9DEE100CF91E}";
const std::string kL = "{14A4AD82-E828-497D-9FDC-2050D060619A}";
const std::string kLib = "{C7EB1635-D413-4380-A6E2-3363151A96C1}";
const std::string kApp = "{964641E2-40CE-43AA-959C-4799D79EC141}";

TEST_F(Orvane3Registro, WritesEveryKeyAndValueInOrder) {
  Library lib;
  ASSERT_EQ(lib.Register(), S_OK);
  // The library is registered by its absolute path with symbolic links resolved, so the expected
  // path is brought to the same form.
  const std::string module = std::filesystem::canonical(ORVANE3_LIBRARY).string();
  const std::string folder = std::filesystem::path(module).parent_path().string();
  platform::RegistryFile reg = Parsed();
  struct Value {
    std::string key, name, data;
  };
  // An empty name stands for the key's default value.
  const Value values[] = {
      {"AppID\\" + kApp, "", "Orvane3"},
      {"AppID\\Orvane3.DLL", "AppID", kApp},
      {"Orvane3.Terreno.1", "", "Terreno Class"},
      {"Orvane3.Terreno.1\\CLSID", "", kT},
      {"Orvane3.Terreno", "", "Terreno Class"},
      {"Orvane3.Terreno\\CLSID", "", kT},
      {"Orvane3.Terreno\\CurVer", "", "Orvane3.Terreno.1"},
      {"CLSID\\" + kT, "", "Terreno Class"},
      {"CLSID\\" + kT, "AppID", kApp},
      {"CLSID\\" + kT + "\\ProgID", "", "Orvane3.Terreno.1"},
      {"CLSID\\" + kT + "\\VersionIndependentProgID", "", "Orvane3.Terreno"},
      {"CLSID\\" + kT + "\\InprocServer32", "", module},
      {"CLSID\\" + kT + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {"CLSID\\" + kT + "\\TypeLib", "", kLib},
      {"Orvane3.LucesManager.1\\CLSID", "", kL},
      {"Orvane3.LucesManager", "", "LucesManager Class"},
      {"Orvane3.LucesManager\\CurVer", "", "Orvane3.LucesManager.1"},
      {"CLSID\\" + kL, "", "LucesManager Class"},
      {"CLSID\\" + kL + "\\InprocServer32", "", module},
      {"CLSID\\" + kL + "\\ProgID", "", "Orvane3.LucesManager.1"},
      {"TypeLib\\" + kLib + "\\1.0", "", "Biblioteca de tipos Orvane3 1.0"},
      {"TypeLib\\" + kLib + "\\1.0\\0\\linux64", "", module},
      {"TypeLib\\" + kLib + "\\1.0\\FLAGS", "", "0"},
      {"TypeLib\\" + kLib + "\\1.0\\HELPDIR", "", folder},
      {"Interface\\{E7F8E205-1572-4C63-95D8-DBF5A3722AFC}", "", "ITerreno"},
      {"Interface\\{E7F8E205-1572-4C63-95D8-DBF5A3722AFC}\\TypeLib", "", kLib},
      {"Interface\\{E7F8E205-1572-4C63-95D8-DBF5A3722AFC}\\TypeLib", "Version", "1.0"},
      {"Interface\\{549A29F5-39D5-4ADA-B131-FE2F0E418582}", "", "ILucesManager"},
  };
  for (const Value& v : values) EXPECT_EQ(reg.GetValue(kR + v.key, v.name), v.data) << v.key << " " << v.name;
  // This key carries no values, so its presence is the information and has to be tested on the key
  // itself.
  const platform::RegistryKey* programmable = reg.FindKey(kR + "CLSID\\" + kT + "\\Programmable");
  ASSERT_NE(programmable, nullptr);
  EXPECT_TRUE(programmable->values.empty());

  // AppID first, then LucesManager's keys before Terreno's.
  const std::string text = Text();
  // Order is checked in the raw text. The closing bracket in the searches below makes them match a
  // key's own line and not one of its subkeys.
  EXPECT_TRUE(text.starts_with("Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\AppID]\n"));
  EXPECT_LT(text.find("[HKEY_CLASSES_ROOT\\Orvane3.LucesManager.1]"), text.find("[HKEY_CLASSES_ROOT\\Orvane3.Terreno.1]"));
  EXPECT_LT(text.find("[HKEY_CLASSES_ROOT\\CLSID\\" + kL + "]"), text.find("[HKEY_CLASSES_ROOT\\CLSID\\" + kT + "]"));
}

TEST_F(Orvane3Registro, RegisteringTwiceGivesTheSameFileAndKeepsOtherServers) {
  // Another server's entries, with a number among them, which must come through registering and
  // unregistering unharmed.
  const std::string foreign =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}]\n@=\"Otro\"\n"
      "\"Numero\"=dword:00000001\n\n[HKEY_CLASSES_ROOT\\Otro.Servidor]\n@=\"Otro\"\n";
  // The file is written here before the library has had a chance to make the folder.
  std::filesystem::create_directories(file_.parent_path());
  ASSERT_TRUE(platform::ReplaceFileAtomically(file_, foreign));
  Library lib;
  ASSERT_EQ(lib.Register(), S_OK);
  const std::string once = Text();
  ASSERT_EQ(lib.Register(), S_OK);
  EXPECT_EQ(Text(), once);

  // Something else added below a class's key: it does not survive a registration.
  const std::string extra = kR + "CLSID\\" + kT + "\\Ajeno";
  // Adds one key with a value directly below the class and one without values a level deeper. The
  // file must then equal the first registration again, so a class's whole subtree is replaced and
  // not merged.
  ASSERT_TRUE(platform::ReplaceFileAtomically(
      file_, once + "\n[" + extra + "]\n@=\"x\"\n\n[" + kR + "CLSID\\" + kT + "\\InprocServer32\\Mas]\n"));
  ASSERT_EQ(lib.Register(), S_OK);
  EXPECT_EQ(Text(), once);

  ASSERT_EQ(lib.Unregister(), S_OK);
  platform::RegistryFile reg = Parsed();
  std::string left;
  for (const auto& key : reg.keys()) left += key.path + "\n";
  // What remains is the other server's keys, in their old order, followed by the shared parents
  // AppID, TypeLib and Interface, now empty. They stay because other servers may have keys below
  // them. CLSID was in the file from the start, so it keeps its first place.
  EXPECT_EQ(left, kR + "CLSID\n" + kR + "CLSID\\{00000000-1111-2222-3333-444444444444}\n" + kR +
                      "Otro.Servidor\n" + kR + "AppID\n" + kR + "TypeLib\n" + kR + "Interface\n");
  EXPECT_NE(Text().find("\"Numero\"=dword:00000001\n"), std::string::npos);
  ASSERT_EQ(lib.Unregister(), S_OK);  // nothing left to remove
}

TEST_F(Orvane3Registro, AnUnparsableFileIsLeftUntouchedAndTheCallFails) {
  std::filesystem::create_directories(file_.parent_path());
  // The key line lacks its closing bracket. Both calls must refuse such a file, since writing it
  // anew from a partial reading would lose what could not be read.
  const std::string broken = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\CLSID\n";
  ASSERT_TRUE(platform::ReplaceFileAtomically(file_, broken));
  Library lib;
  EXPECT_EQ(lib.Register(), HRESULT_REGISTRY_CORRUPT);
  EXPECT_EQ(lib.Unregister(), HRESULT_REGISTRY_CORRUPT);
  EXPECT_EQ(Text(), broken);
}

// "archivo" is a regular file, so no folder of that name can be made to hold the registry file.
// The variable is set anew here and replaces the path from SetUp.
TEST_F(Orvane3Registro, AFolderThatCannotBeMadeFailsTheCall) {
  std::filesystem::create_directories(temp_.path());
  ASSERT_TRUE(platform::ReplaceFileAtomically(temp_.path() / "archivo", "x"));
  ::setenv("ORVANE3_REGISTRY", (temp_.path() / "archivo" / "registry.reg").c_str(), 1);
  Library lib;
  // A failure of the file system has its own code, apart from that of a file that cannot be
  // parsed.
  EXPECT_EQ(lib.Register(), HRESULT_REGISTRY_IO_FAILED);
}

}  // namespace
}  // namespace orvane3
