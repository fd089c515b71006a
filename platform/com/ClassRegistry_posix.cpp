/*
 * Keeps class and type library registrations in the file store, as keys under one root.
 * Registration builds its keys through EditClassRegistry, while unregistration hands
 * UpdateRegistry its own callback. Either way all the changes of a call are made inside a single
 * update, and the store's status is turned into an HRESULT at the end.
 */
#include <string>

#include "platform/com/ClassRegistry.h"
#include "platform/com/RegistryStore.h"

namespace platform {
namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

std::string LibraryKey(const TypeLibraryIdentity& lib) { return kRoot + "TypeLib\\" + GuidToString(*lib.libid); }
std::string Version(const TypeLibraryIdentity& lib) {
  // Decimal parts: major 1 and minor 2 give "1.2", which serves both as a subkey name and as the
  // interfaces' Version value.
  return std::to_string(lib.major) + "." + std::to_string(lib.minor);
}

HRESULT ResultOf(const RegistryResult& r) noexcept {
  switch (r.status) {
    case RegistryStatus::kOk: return S_OK;
    case RegistryStatus::kUnparsable: return HRESULT_REGISTRY_CORRUPT;
    case RegistryStatus::kIoError: break;
  }
  // Also catches a status outside the listed ones, so an unknown outcome is never reported as
  // success.
  return HRESULT_REGISTRY_IO_FAILED;
}

}  // namespace

HRESULT EditClassRegistry(const std::function<bool(RegistryEditor&)>& edit) noexcept {
  try {
    // Carries the answer of `edit` out of the callback; a store failure takes precedence over it
    // below.
    bool written = true;
    RegistryResult r = UpdateRegistry(RegistryPath(), [&](RegistryFile& reg) {
      written = edit(reg);
      return written;
    });
    if (!r.ok()) return ResultOf(r);
    return written ? S_OK : E_INVALIDARG;
  } catch (...) {
    return E_OUTOFMEMORY;  // the only exception that the update can raise
  }
}

// The file store's form of what RegisterTypeLib writes; "linux64" is this platform's system kind.
HRESULT RegisterTypeLibrary(const TypeLibraryIdentity& lib, const std::filesystem::path& module) noexcept {
  return EditClassRegistry([&](RegistryEditor& reg) {
    const std::string libid = GuidToString(*lib.libid);
    const std::string version = LibraryKey(lib) + "\\" + Version(lib);
    // The first value refused stops all later writes, including those in the loop, and the false
    // result becomes E_INVALIDARG.
    bool ok = reg.SetValue(version, "", lib.text) &&
              reg.SetValue(version + "\\0\\linux64", "", module.string()) &&
              reg.SetValue(version + "\\FLAGS", "", "0") &&
              reg.SetValue(version + "\\HELPDIR", "", module.parent_path().string());
    for (const InterfaceName& i : lib.interfaces) {
      const std::string key = kRoot + "Interface\\" + GuidToString(*i.iid);
      ok = ok && reg.SetValue(key, "", i.name) && reg.SetValue(key + "\\TypeLib", "", libid) &&
           reg.SetValue(key + "\\TypeLib", "Version", Version(lib));
    }
    return ok;
  });
}

HRESULT UnregisterTypeLibrary(const TypeLibraryIdentity& lib) noexcept {
  try {
    return ResultOf(UpdateRegistry(RegistryPath(), [&](RegistryFile& reg) {
      const std::string key = LibraryKey(lib);
      reg.DeleteKeyTree(key + "\\" + Version(lib));
      const RegistryKey* own = reg.FindKey(key);
      // Checked after the version is gone: removing 1.2 while 1.1 remains keeps the library key,
      // and so does a value stored directly on it.
      if (!reg.HasSubkeys(key) && (own == nullptr || own->values.empty())) reg.DeleteKeyTree(key);
      for (const InterfaceName& i : lib.interfaces) {
        reg.DeleteKeyTree(kRoot + "Interface\\" + GuidToString(*i.iid));
      }
      return true;
    }));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform
