// The library's registration in the registry file: the application identity, both classes
// (LucesManager first, then Terreno) and the type library, and their removal. The roots AppID,
// CLSID, TypeLib and Interface are never removed; keys of other servers are kept.
#pragma once

#include <filesystem>

#include "platform/HResult.h"
#include "platform/RegistryFile.h"

namespace orvane3 {

// Writes every key and value of the registration into `reg`, for the library file `module`
// (absolute path). Each class's CLSID key is deleted with everything below it and written
// afresh. Returns false when the path cannot be written in the file's format (a line break).
bool WriteRegistration(platform::RegistryFile& reg, const std::filesystem::path& module);

// Removes what WriteRegistration writes, but the roots.
void RemoveRegistration(platform::RegistryFile& reg);

// The registration as one locked update of the registry file `registry`. S_OK; E_INVALIDARG for
// a module path that the file cannot hold; HRESULT_REGISTRY_CORRUPT when the file cannot be
// parsed (it is left untouched); HRESULT_REGISTRY_IO_FAILED when it cannot be read or written.
HRESULT RegisterServer(const std::filesystem::path& registry, const std::filesystem::path& module) noexcept;

// The removal as one locked update; results as RegisterServer.
HRESULT UnregisterServer(const std::filesystem::path& registry) noexcept;

}  // namespace orvane3
