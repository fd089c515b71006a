/*
 * Delegates every entry point: class objects and the lock count come from Module(), registration
 * and removal from RegisterServer and UnregisterServer.
 */
#include "engine/server/Orvane3Server.h"

#include "engine/server/COrvane3Module.h"
#include "engine/server/ComObject.h"
#include "engine/server/LucesManagerObject.h"
#include "engine/server/Orvane3Ids.h"
#include "engine/server/Registro.h"
#include "engine/server/TerrenoObject.h"
#include "platform/os/SharedLibrary.h"
#include "platform/os/SystemLocale.h"

namespace orvane3 {
namespace {

constexpr ClassEntry kTerrenoEntry{&CLSID_Terreno, &CreateComObject<TerrenoObject>};
constexpr ClassEntry kLucesManagerEntry{&CLSID_LucesManager, &CreateComObject<LucesManagerObject>};

}  // namespace
}  // namespace orvane3

using namespace orvane3;

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // The index names the module's slot for this class object, 0 here and 1 for LucesManager; two
  // classes sharing one would collide.
  if (IsEqualCLSID(rclsid, CLSID_Terreno)) return Module().GetClassObject(0, kTerrenoEntry, riid, ppv);
  if (IsEqualCLSID(rclsid, CLSID_LucesManager)) {
    return Module().GetClassObject(1, kLucesManagerEntry, riid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() { return Module().GetLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllRegisterServer() {
  platform::SystemLocaleScope locale;
  try {
    // This function's own address identifies the library file, whatever the host process is.
    const std::filesystem::path module =
        platform::PathOfLoadedCode(reinterpret_cast<const void*>(&DllRegisterServer));
    if (module.empty()) return E_UNEXPECTED;
    return RegisterServer(module);
  } catch (...) {
    // Building a path can throw, and an exception must not cross the C boundary, so it becomes a
    // result code.
    return E_OUTOFMEMORY;
  }
}

HRESULT DllUnregisterServer() {
  platform::SystemLocaleScope locale;
  try {
    return UnregisterServer();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
