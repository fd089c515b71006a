#include "engine/core/Registro.h"

#include <string>

#include "engine/core/Orvane3Ids.h"
#include "platform/RegistryStore.h"

namespace orvane3 {
namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

std::string Key(const std::string& path) { return kRoot + path; }

// Writing and removal both walk this list, so a class added here is covered by both;
// DllGetClassObject needs its own branch for it.
const ClassIdentity* const kClasses[] = {&kLucesManagerIdentity, &kTerrenoIdentity};

struct InterfaceIdentity {
  const IID* iid;
  const char* name;
};
const InterfaceIdentity kInterfaces[] = {{&IID_ITerreno, "ITerreno"}, {&IID_ILucesManager, "ILucesManager"}};

std::string TypeLibKey() { return Key("TypeLib\\" + platform::GuidToString(LIBID_Orvane3Lib)); }
std::string TypeLibVersion() {
  return std::to_string(kTypeLibMajor) + "." + std::to_string(kTypeLibMinor);
}

bool WriteAppId(platform::RegistryFile& reg) {
  const std::string appid = platform::GuidToString(APPID_Orvane3);
  return reg.CreateKey(Key("AppID")) && reg.SetValue(Key("AppID\\" + appid), "", kAppIdText) &&
         reg.SetValue(Key("AppID\\Orvane3.DLL"), "AppID", appid);
}

bool WriteClass(platform::RegistryFile& reg, const ClassIdentity& c, const std::string& module) {
  const std::string clsid = platform::GuidToString(*c.clsid);
  const std::string progid = c.progId, independent = c.independentId;
  bool ok = reg.SetValue(Key(progid), "", c.text) && reg.SetValue(Key(progid + "\\CLSID"), "", clsid) &&
            reg.SetValue(Key(independent), "", c.text) &&
            reg.SetValue(Key(independent + "\\CLSID"), "", clsid) &&
            reg.SetValue(Key(independent + "\\CurVer"), "", progid) && reg.CreateKey(Key("CLSID"));
  if (!ok) return false;
  // Written afresh: whatever else lies below the class's key does not survive.
  const std::string key = Key("CLSID\\" + clsid);
  return reg.RecreateKey(key) && reg.SetValue(key, "", c.text) && reg.SetValue(key + "\\ProgID", "", progid) &&
         reg.SetValue(key + "\\VersionIndependentProgID", "", independent) &&
         reg.CreateKey(key + "\\Programmable") && reg.SetValue(key + "\\InprocServer32", "", module) &&
         reg.SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
         reg.SetValue(key, "AppID", platform::GuidToString(APPID_Orvane3)) &&
         reg.SetValue(key + "\\TypeLib", "", platform::GuidToString(LIBID_Orvane3Lib));
}

bool WriteTypeLib(platform::RegistryFile& reg, const std::filesystem::path& module) {
  const std::string version = TypeLibKey() + "\\" + TypeLibVersion();
  bool ok = reg.SetValue(version, "", kTypeLibText) &&
            reg.SetValue(version + "\\0\\linux64", "", module.string()) &&
            reg.SetValue(version + "\\FLAGS", "", "0") &&
            reg.SetValue(version + "\\HELPDIR", "", module.parent_path().string());
  for (const InterfaceIdentity& i : kInterfaces) {
    const std::string key = Key("Interface\\" + platform::GuidToString(*i.iid));
    ok = ok && reg.SetValue(key, "", i.name) &&
         reg.SetValue(key + "\\TypeLib", "", platform::GuidToString(LIBID_Orvane3Lib)) &&
         reg.SetValue(key + "\\TypeLib", "Version", TypeLibVersion());
  }
  return ok;
}

HRESULT ResultOf(const platform::RegistryResult& r) noexcept {
  switch (r.status) {
    case platform::RegistryStatus::kOk: return S_OK;
    case platform::RegistryStatus::kUnparsable: return HRESULT_REGISTRY_CORRUPT;
    case platform::RegistryStatus::kIoError: break;
  }
  return HRESULT_REGISTRY_IO_FAILED;
}

}  // namespace

bool WriteRegistration(platform::RegistryFile& reg, const std::filesystem::path& module) {
  if (!WriteAppId(reg)) return false;
  for (const ClassIdentity* c : kClasses) {
    if (!WriteClass(reg, *c, module.string())) return false;
  }
  return WriteTypeLib(reg, module);
}

void RemoveRegistration(platform::RegistryFile& reg) {
  for (const ClassIdentity* c : kClasses) {
    reg.DeleteKeyTree(Key(c->progId));
    reg.DeleteKeyTree(Key(c->independentId));
    reg.DeleteKeyTree(Key("CLSID\\" + platform::GuidToString(*c->clsid)));
  }
  reg.DeleteKeyTree(TypeLibKey() + "\\" + TypeLibVersion());
  const platform::RegistryKey* lib = reg.FindKey(TypeLibKey());
  if (!reg.HasSubkeys(TypeLibKey()) && (lib == nullptr || lib->values.empty())) {
    reg.DeleteKeyTree(TypeLibKey());
  }
  for (const InterfaceIdentity& i : kInterfaces) {
    reg.DeleteKeyTree(Key("Interface\\" + platform::GuidToString(*i.iid)));
  }
  reg.DeleteKeyTree(Key("AppID\\" + platform::GuidToString(APPID_Orvane3)));
  reg.DeleteKeyTree(Key("AppID\\Orvane3.DLL"));
}

HRESULT RegisterServer(const std::filesystem::path& registry, const std::filesystem::path& module) noexcept {
  try {
    bool written = true;
    platform::RegistryResult r = platform::UpdateRegistry(registry, [&](platform::RegistryFile& reg) {
      written = WriteRegistration(reg, module);
      return written;
    });
    if (!r.ok()) return ResultOf(r);
    return written ? S_OK : E_INVALIDARG;
  } catch (...) {
    return E_OUTOFMEMORY;  // the only exception that the update can raise
  }
}

HRESULT UnregisterServer(const std::filesystem::path& registry) noexcept {
  try {
    return ResultOf(platform::UpdateRegistry(registry, [](platform::RegistryFile& reg) {
      RemoveRegistration(reg);
      return true;
    }));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace orvane3
