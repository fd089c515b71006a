#include "engine/core/Orvane3Server.h"

#include <locale.h>

#include "engine/core/COrvane3Module.h"
#include "engine/core/ComObject.h"
#include "engine/core/LucesManagerObject.h"
#include "engine/core/Orvane3Ids.h"
#include "engine/core/Registro.h"
#include "engine/core/TerrenoObject.h"
#include "platform/RegistryStore.h"
#include "platform/SharedLibrary.h"

namespace orvane3 {
namespace {

constexpr ClassEntry kTerrenoEntry{&CLSID_Terreno, &CreateComObject<TerrenoObject>};
constexpr ClassEntry kLucesManagerEntry{&CLSID_LucesManager, &CreateComObject<LucesManagerObject>};

// The calling thread works in the process's global locale while the registration runs, and
// gets its own back afterwards.
class SystemLocale {
 public:
  SystemLocale() noexcept : saved_(::uselocale(LC_GLOBAL_LOCALE)) {}
  ~SystemLocale() {
    if (saved_ != static_cast<locale_t>(0)) ::uselocale(saved_);
  }
  SystemLocale(const SystemLocale&) = delete;
  SystemLocale& operator=(const SystemLocale&) = delete;

 private:
  locale_t saved_;
};

}  // namespace
}  // namespace orvane3

using namespace orvane3;

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualCLSID(rclsid, CLSID_Terreno)) return Module().GetClassObject(0, kTerrenoEntry, riid, ppv);
  if (IsEqualCLSID(rclsid, CLSID_LucesManager)) {
    return Module().GetClassObject(1, kLucesManagerEntry, riid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() noexcept { return Module().GetLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllRegisterServer() noexcept {
  SystemLocale locale;
  try {
    const std::filesystem::path module =
        platform::PathOfLoadedCode(reinterpret_cast<const void*>(&DllRegisterServer));
    if (module.empty()) return E_UNEXPECTED;
    return RegisterServer(platform::RegistryPath(), module);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT DllUnregisterServer() noexcept {
  SystemLocale locale;
  try {
    return UnregisterServer(platform::RegistryPath());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
