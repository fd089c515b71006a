/*
 * Turns the library's identities into keys and values below HKEY_CLASSES_ROOT and takes them out
 * again. EditClassRegistry supplies the editor, and its callback returns false when an edit fails.
 * Writing and removal share Key and the kClasses table, so a class added there is covered by both.
 * The type library goes through its own platform calls, between the edits on removal and after
 * them on registration.
 */
#include "engine/server/Registro.h"

#include <string>

#include "engine/server/Orvane3Ids.h"
#include "platform/com/ClassRegistry.h"

namespace orvane3 {
namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

std::string Key(const std::string& path) { return kRoot + path; }

const ClassIdentity* const kClasses[] = {&kLucesManagerIdentity, &kTerrenoIdentity};

const platform::InterfaceName kInterfaces[] = {{&IID_ITerreno, "ITerreno"}, {&IID_ILucesManager, "ILucesManager"}};
const platform::TypeLibraryIdentity kTypeLibrary{&LIBID_Orvane3Lib, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale,
                                                 kTypeLibText,
                                                 kInterfaces};

// Links both ways: the GUID key carries the description, and the Orvane3.DLL key leads from the
// module name to the GUID. The chain of && stops at the first failed edit.
bool WriteAppId(platform::RegistryEditor& reg) {
  const std::string appid = platform::GuidToString(APPID_Orvane3);
  return reg.CreateKey(Key("AppID")) && reg.SetValue(Key("AppID\\" + appid), "", kAppIdText) &&
         reg.SetValue(Key("AppID\\Orvane3.DLL"), "AppID", appid);
}

bool WriteClass(platform::RegistryEditor& reg, const ClassIdentity& c, const std::string& module) {
  const std::string clsid = platform::GuidToString(*c.clsid);
  const std::string progid = c.progId, independent = c.independentId;
  // Both ProgIDs lead to the CLSID, and the independent one also names the versioned one through
  // CurVer.
  bool ok = reg.SetValue(Key(progid), "", c.text) && reg.SetValue(Key(progid + "\\CLSID"), "", clsid) &&
            reg.SetValue(Key(independent), "", c.text) &&
            reg.SetValue(Key(independent + "\\CLSID"), "", clsid) &&
            reg.SetValue(Key(independent + "\\CurVer"), "", progid) && reg.CreateKey(Key("CLSID"));
  if (!ok) return false;
  // Written afresh: whatever else lies below the class's key does not survive.
  const std::string key = Key("CLSID\\" + clsid);
  // RecreateKey has to come first, since it would wipe values written before it. InprocServer32
  // holds the file that clients load, and Apartment ties each object to the single-threaded
  // apartment that created it.
  return reg.RecreateKey(key) && reg.SetValue(key, "", c.text) && reg.SetValue(key + "\\ProgID", "", progid) &&
         reg.SetValue(key + "\\VersionIndependentProgID", "", independent) &&
         reg.CreateKey(key + "\\Programmable") && reg.SetValue(key + "\\InprocServer32", "", module) &&
         reg.SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
         reg.SetValue(key, "AppID", platform::GuidToString(APPID_Orvane3)) &&
         reg.SetValue(key + "\\TypeLib", "", platform::GuidToString(LIBID_Orvane3Lib));
}

}  // namespace

bool WriteRegistration(platform::RegistryEditor& reg, const std::filesystem::path& module) {
  if (!WriteAppId(reg)) return false;
  // UTF-8 on both platforms: the path of a folder with non-ASCII letters survives.
  const std::u8string path = module.u8string();
  // The bytes are copied one for one from char8_t to char; no encoding conversion takes place.
  const std::string text(path.begin(), path.end());
  for (const ClassIdentity* c : kClasses) {
    if (!WriteClass(reg, *c, text)) return false;
  }
  return true;
}

// Deletes whole trees, so subkeys such as CurVer and InprocServer32 go with their parents.
void RemoveClasses(platform::RegistryEditor& reg) {
  for (const ClassIdentity* c : kClasses) {
    reg.DeleteKeyTree(Key(c->progId));
    reg.DeleteKeyTree(Key(c->independentId));
    reg.DeleteKeyTree(Key("CLSID\\" + platform::GuidToString(*c->clsid)));
  }
}

void RemoveAppId(platform::RegistryEditor& reg) {
  reg.DeleteKeyTree(Key("AppID\\" + platform::GuidToString(APPID_Orvane3)));
  reg.DeleteKeyTree(Key("AppID\\Orvane3.DLL"));
}

HRESULT RegisterServer(const std::filesystem::path& module) noexcept {
  HRESULT hr = platform::EditClassRegistry([&](platform::RegistryEditor& reg) {
    return WriteRegistration(reg, module);
  });
  // The type library is registered only after the class edit has succeeded.
  if (FAILED(hr)) return hr;
  return platform::RegisterTypeLibrary(kTypeLibrary, module);
}

HRESULT UnregisterServer() noexcept {
  HRESULT hr = platform::EditClassRegistry([](platform::RegistryEditor& reg) {
    RemoveClasses(reg);
    return true;
  });
  if (FAILED(hr)) return hr;
  hr = platform::UnregisterTypeLibrary(kTypeLibrary);
  if (FAILED(hr)) return hr;
  // A second edit, because the type library's removal lies in between; an earlier failure returns
  // before the application identity is touched.
  return platform::EditClassRegistry([](platform::RegistryEditor& reg) {
    RemoveAppId(reg);
    return true;
  });
}

}  // namespace orvane3
