// The client helper creating objects of the built library from a registry file in a temporary
// folder.
#include "engine/client/orvane3_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/server/ILucesManager.h"
#include "engine/server/ITerreno.h"
#include "engine/server/Orvane3Ids.h"
#include "platform/os/AtomicFile.h"
#include "platform/com/RegistryFile.h"
#include "platform/os/TempFolder.h"

namespace orvane3::client {
namespace {

class Orvane3ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_ = temp_.path() / "registry.reg";
    ::setenv("ORVANE3_REGISTRY", registry_.c_str(), 1);
    std::string error;
    ASSERT_EQ(RegisterLibrary(ORVANE3_LIBRARY, false, &error), S_OK) << error;
  }
  void TearDown() override { ::unsetenv("ORVANE3_REGISTRY"); }

  platform::TempFolder temp_;
  std::filesystem::path registry_;
};

TEST_F(Orvane3ClientTest, CreatesBothClassesByProgIdOrClassId) {
  Orvane3Client client(registry_);
  for (const char* name : {"Orvane3.Terreno", "orvane3.terreno.1", "{535A0510-97AF-4477-83EA-9DEE100CF91E}"}) {
    ITerreno* terreno = nullptr;
    ASSERT_EQ(client.CreateInstance(name, IID_ITerreno, reinterpret_cast<void**>(&terreno)), S_OK)
        << name << ": " << client.last_error();
    // A 2 x 2 map: the object really is the terrain.
    uint8_t intensidad[5] = {255, 255, 255, 255, 255};
    int32_t base[4] = {0x00C86432, 0, 0, 0}, resultado[4] = {0, 0, 0, 0};
    ASSERT_EQ(terreno->IniciarColores(intensidad, 0, nullptr, resultado, base, nullptr, nullptr, 2), S_OK);
    ASSERT_EQ(terreno->Refresh(0, 0, 0), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(resultado[0]), 0xFFC76331u);
    EXPECT_EQ(client.FreeUnusedLibraries(), 1u);  // an object is alive: the library stays
    terreno->Release();
  }
  ILucesManager* luces = nullptr;
  ASSERT_EQ(client.CreateInstance("Orvane3.LucesManager", IID_ILucesManager, reinterpret_cast<void**>(&luces)), S_OK);
  int32_t count = -1;
  EXPECT_EQ(luces->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  luces->Release();
  EXPECT_EQ(client.FreeUnusedLibraries(), 0u);
}

TEST_F(Orvane3ClientTest, ReportsWhatIsMissing) {
  Orvane3Client client(registry_);
  void* out = &client;
  EXPECT_EQ(client.CreateInstance("Orvane3.Nada", IID_IUnknown, &out), CO_E_CLASSSTRING);
  EXPECT_EQ(out, nullptr);
  EXPECT_NE(client.last_error().find("Orvane3.Nada"), std::string::npos);
  EXPECT_EQ(client.CreateInstance("{00000000-1111-2222-3333-444444444444}", IID_IUnknown, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(client.CreateInstance("Orvane3.Terreno", IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(client.CreateInstance("Orvane3.Terreno", IID_IUnknown, nullptr), E_POINTER);

  // The registry names a library that is not there.
  platform::RegistryFile reg;
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(registry_, text));
  ASSERT_TRUE(reg.Parse(text));
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{535A0510-97AF-4477-83EA-9DEE100CF91E}\\InprocServer32",
                           "", (temp_.path() / "no-existe.so").string()));
  ASSERT_TRUE(platform::ReplaceFileAtomically(registry_, reg.Serialize()));
  EXPECT_EQ(client.CreateInstance("Orvane3.Terreno", IID_IUnknown, &out), CO_E_DLLNOTFOUND);
  EXPECT_NE(client.last_error().find("no-existe.so"), std::string::npos);

  ASSERT_TRUE(platform::ReplaceFileAtomically(registry_, "basura"));
  EXPECT_EQ(client.CreateInstance("Orvane3.Terreno", IID_IUnknown, &out), REGDB_E_READREGDB);
}

TEST_F(Orvane3ClientTest, UnregisteringRemovesTheClasses) {
  ASSERT_EQ(RegisterLibrary(ORVANE3_LIBRARY, true), S_OK);
  Orvane3Client client(registry_);
  void* out = nullptr;
  EXPECT_EQ(client.CreateInstance("Orvane3.LucesManager", IID_IUnknown, &out), CO_E_CLASSSTRING);
  EXPECT_EQ(client.CreateInstance(CLSID_LucesManager, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  std::string error;
  EXPECT_EQ(RegisterLibrary(temp_.path() / "no-existe.so", false, &error), CO_E_DLLNOTFOUND);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orvane3::client
