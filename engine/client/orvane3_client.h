// For programs that use libOrvane3.so on Linux: creating objects by ProgID or CLSID through the
// registry file, the way the original platform's object runtime does it. The registry names the
// library (InprocServer32); the helper loads it, asks its class object for a new object, and
// closes it again only when the library says it may be unloaded (DllCanUnloadNow).
// Single-threaded: use one helper per thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/SharedLibrary.h"
#include "platform/com/Unknwn.h"

namespace orvane3::client {

// Failures of the registry reading, with the platform's codes.
inline constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);

class Orvane3Client {
 public:
  // Works with the registry file at `registry` (default: the one the library registers into).
  explicit Orvane3Client(std::filesystem::path registry = DefaultRegistry());
  // Closes the libraries that may be unloaded; one with objects still alive stays loaded.
  ~Orvane3Client();
  Orvane3Client(const Orvane3Client&) = delete;
  Orvane3Client& operator=(const Orvane3Client&) = delete;

  // Creates an object of the class named `name` ("Orvane3.Terreno", "Orvane3.Terreno.1" or
  // "{535A0510-...}") and stores its interface `riid` in *ppv (count 1). Returns S_OK;
  // E_POINTER for a null ppv; otherwise *ppv is null and: REGDB_E_READREGDB (registry unreadable
  // or unparsable), CO_E_CLASSSTRING (unknown ProgID), REGDB_E_CLASSNOTREG (class or its library
  // not registered), CO_E_DLLNOTFOUND (library cannot be loaded), CO_E_ERRORINDLL (no
  // DllGetClassObject), or the class object's failure. last_error() then describes it.
  HRESULT CreateInstance(std::string_view name, REFIID riid, void** ppv);
  // The same for a class identifier.
  HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv);

  // Closes every loaded library whose DllCanUnloadNow answers S_OK. Returns how many stay open.
  size_t FreeUnusedLibraries();

  // A description in Spanish of the last failure; empty after a success.
  const std::string& last_error() const noexcept { return last_error_; }

  static std::filesystem::path DefaultRegistry();

 private:
  struct Loaded {
    std::filesystem::path path;
    platform::SharedLibrary library;
    HRESULT (*get_class_object)(REFCLSID, REFIID, void**) noexcept;
    HRESULT (*can_unload_now)() noexcept;
  };

  HRESULT Fail(HRESULT hr, std::string message);
  HRESULT Load(const std::filesystem::path& path, Loaded** loaded);

  std::filesystem::path registry_;
  std::vector<Loaded> loaded_;
  std::string last_error_;
};

// Loads the library at `path` and calls its DllRegisterServer (unregister: DllUnregisterServer),
// then closes it when it may be unloaded. Returns the call's result, or CO_E_DLLNOTFOUND /
// CO_E_ERRORINDLL; *error describes a failure in Spanish.
HRESULT RegisterLibrary(const std::filesystem::path& path, bool unregister = false,
                        std::string* error = nullptr);

}  // namespace orvane3::client
