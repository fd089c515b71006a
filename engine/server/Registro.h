// The library's registration in the platform's registry of classes: the application identity,
// both classes (LucesManager first, then Terreno) and the type library, and their removal. The
// roots AppID, CLSID, TypeLib and Interface are never removed; keys of other servers are kept.
#pragma once

#include <filesystem>

#include "platform/com/HResult.h"
#include "platform/com/RegistryEditor.h"

namespace orvane3 {

// Writes the keys and values of the application identity and of both classes, for the library
// file `module` (absolute path). Each class's CLSID key is deleted with everything below it and
// written afresh. Returns false when an edit fails (a path the store cannot hold).
bool WriteRegistration(platform::RegistryEditor& reg, const std::filesystem::path& module);

// Removes what WriteRegistration writes for the classes, but the roots.
void RemoveClasses(platform::RegistryEditor& reg);
// Removes the application identity's keys, but the root.
void RemoveAppId(platform::RegistryEditor& reg);

// The registration in order: identity and classes, then the type library. S_OK or the first
// failure (E_INVALIDARG for a module path that the store cannot hold; the store's failures as
// platform/com/ClassRegistry.h gives them); the steps before a failure stay.
HRESULT RegisterServer(const std::filesystem::path& module) noexcept;

// The removal in order: classes, type library, application identity; the first failure or S_OK.
HRESULT UnregisterServer() noexcept;

}  // namespace orvane3
