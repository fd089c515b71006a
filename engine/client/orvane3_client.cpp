#include "engine/client/orvane3_client.h"

#include <cstdio>

#include "platform/com/RegistryStore.h"
#include "platform/com/Guid.h"

namespace orvane3::client {
namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

std::filesystem::path Orvane3Client::DefaultRegistry() { return platform::RegistryPath(); }

Orvane3Client::Orvane3Client(std::filesystem::path registry) : registry_(std::move(registry)) {}

Orvane3Client::~Orvane3Client() { FreeUnusedLibraries(); }

HRESULT Orvane3Client::Fail(HRESULT hr, std::string message) {
  last_error_ = std::move(message);
  return hr;
}

HRESULT Orvane3Client::CreateInstance(std::string_view name, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (auto clsid = platform::GuidFromString(name)) return CreateInstance(*clsid, riid, ppv);
  platform::RegistryFile reg;
  platform::RegistryResult read = platform::ReadRegistry(registry_, reg);
  if (!read.ok()) return Fail(REGDB_E_READREGDB, read.message);
  std::optional<std::string> text = reg.GetValue(kRoot + std::string(name) + "\\CLSID", "");
  std::optional<GUID> clsid = text ? platform::GuidFromString(*text) : std::nullopt;
  if (!clsid) return Fail(CO_E_CLASSSTRING, "la clase \"" + std::string(name) + "\" no está registrada");
  return CreateInstance(*clsid, riid, ppv);
}

HRESULT Orvane3Client::CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  platform::RegistryFile reg;
  platform::RegistryResult read = platform::ReadRegistry(registry_, reg);
  if (!read.ok()) return Fail(REGDB_E_READREGDB, read.message);
  const std::string id = platform::GuidToString(clsid);
  std::optional<std::string> path = reg.GetValue(kRoot + "CLSID\\" + id + "\\InprocServer32", "");
  if (!path || path->empty()) {
    return Fail(REGDB_E_CLASSNOTREG, "la clase " + id + " no está registrada en " + registry_.string());
  }
  Loaded* loaded = nullptr;
  HRESULT hr = Load(*path, &loaded);
  if (FAILED(hr)) return hr;

  IClassFactory* factory = nullptr;
  hr = loaded->get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return Fail(hr, "la biblioteca " + *path + " no entregó la clase " + id + " (" + Hex(hr) + ")");
  hr = factory->CreateInstance(nullptr, riid, ppv);
  factory->Release();
  if (FAILED(hr)) return Fail(hr, "no se pudo crear un objeto de la clase " + id + " (" + Hex(hr) + ")");
  last_error_.clear();
  return S_OK;
}

HRESULT Orvane3Client::Load(const std::filesystem::path& path, Loaded** loaded) {
  for (Loaded& l : loaded_) {
    if (l.path == path) {
      *loaded = &l;
      return S_OK;
    }
  }
  Loaded l{path, {}, nullptr, nullptr};
  std::string why;
  if (!l.library.Open(path, &why)) {
    return Fail(CO_E_DLLNOTFOUND, "no se pudo cargar la biblioteca " + path.string() + ": " + why);
  }
  l.get_class_object = reinterpret_cast<decltype(l.get_class_object)>(l.library.Find("DllGetClassObject"));
  l.can_unload_now = reinterpret_cast<decltype(l.can_unload_now)>(l.library.Find("DllCanUnloadNow"));
  if (l.get_class_object == nullptr || l.can_unload_now == nullptr) {
    l.library.Close();
    return Fail(CO_E_ERRORINDLL, "la biblioteca " + path.string() + " no es un servidor de objetos");
  }
  loaded_.push_back(std::move(l));
  *loaded = &loaded_.back();
  return S_OK;
}

size_t Orvane3Client::FreeUnusedLibraries() {
  std::erase_if(loaded_, [](Loaded& l) {
    if (l.can_unload_now() != S_OK) return false;
    l.library.Close();
    return true;
  });
  return loaded_.size();
}

HRESULT RegisterLibrary(const std::filesystem::path& path, bool unregister, std::string* error) {
  auto fail = [&](HRESULT hr, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return hr;
  };
  platform::SharedLibrary library;
  std::string why;
  if (!library.Open(path, &why)) {
    return fail(CO_E_DLLNOTFOUND, "no se pudo cargar la biblioteca " + path.string() + ": " + why);
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<HRESULT (*)() noexcept>(library.Find(entry));
  auto can_unload = reinterpret_cast<HRESULT (*)() noexcept>(library.Find("DllCanUnloadNow"));
  if (call == nullptr || can_unload == nullptr) {
    library.Close();
    return fail(CO_E_ERRORINDLL, "la biblioteca " + path.string() + " no tiene " + entry);
  }
  HRESULT hr = call();
  if (can_unload() == S_OK) library.Close();
  if (FAILED(hr)) {
    return fail(hr, std::string(unregister ? "no se pudo quitar el registro" : "no se pudo registrar") +
                        " de " + path.string() + " (" + Hex(hr) + ")");
  }
  return hr;
}

}  // namespace orvane3::client
