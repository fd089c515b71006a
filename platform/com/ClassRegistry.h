// The registry of classes that an in-process server registers in: on Linux the `.reg` file store
// (platform/com/RegistryStore.h, one locked read-modify-write per change), on Windows the system
// registry under HKEY_CLASSES_ROOT. Type libraries are registered the platform's way: keys in the
// file store, RegisterTypeLib on Windows.
#pragma once

#include <filesystem>
#include <functional>
#include <span>

#include "platform/com/HResult.h"
#include "platform/com/RegistryEditor.h"
#include "platform/com/Guid.h"

namespace platform {

struct InterfaceName {
  const IID* iid;
  const char* name;
};

struct TypeLibraryIdentity {
  const GUID* libid;
  unsigned major, minor;
  unsigned locale;                         // the locale the library is built for
  const char* text;                        // the library's help string
  std::span<const InterfaceName> interfaces;  // the interfaces it describes
};

// Runs `edit` on the registry as one change. S_OK; E_INVALIDARG when `edit` returns false (an
// edit the store cannot hold; the file store then keeps its old content); the store's failure
// otherwise (HRESULT_REGISTRY_CORRUPT for a file that cannot be parsed, left untouched;
// HRESULT_REGISTRY_IO_FAILED; a Win32 error as an HRESULT).
HRESULT EditClassRegistry(const std::function<bool(RegistryEditor&)>& edit) noexcept;

// Registers the type library bound into the library file `module` (absolute path): the library's
// key with its version, file and help folder, and each interface's key naming it. Results as
// EditClassRegistry, or the platform's failure to read the type library from `module`.
HRESULT RegisterTypeLibrary(const TypeLibraryIdentity& lib, const std::filesystem::path& module) noexcept;

// Removes what RegisterTypeLibrary wrote (the library's own key only when no other version is
// left under it). Results as EditClassRegistry.
HRESULT UnregisterTypeLibrary(const TypeLibraryIdentity& lib) noexcept;

}  // namespace platform
