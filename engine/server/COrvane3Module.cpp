/*
 * Creates class objects and type descriptions on demand, one mutex guarding creation, and keeps a
 * reference to each until the module is destroyed. Class object requests take the mutex every
 * time, while a description already loaded is returned after one atomic load.
 */
#include "engine/server/COrvane3Module.h"

#include <new>

#include "engine/server/ClassFactory.h"
#include "engine/server/Orvane3Ids.h"

namespace orvane3 {
namespace {

COrvane3Module g_module;

}  // namespace

COrvane3Module& Module() noexcept { return g_module; }

void LockModule(bool lock) noexcept {
  if (lock) {
    g_module.Lock();
  } else {
    g_module.Unlock();
  }
}

COrvane3Module::~COrvane3Module() {
  for (IClassFactory*& factory : class_objects_) {
    if (factory != nullptr) factory->Release();
    factory = nullptr;
  }
  for (std::atomic<ITypeInfo*>& info : type_infos_) {
    if (ITypeInfo* p = info.exchange(nullptr)) p->Release();
  }
}

HRESULT COrvane3Module::GetClassObject(int index, const ClassEntry& entry, REFIID riid,
                                       void** ppv) noexcept {
  IClassFactory* factory;
  {
    std::lock_guard<std::mutex> hold(guard_);
    if (class_objects_[index] == nullptr) {
      class_objects_[index] = new (std::nothrow) ClassFactory(entry);
      if (class_objects_[index] == nullptr) return E_OUTOFMEMORY;
    }
    factory = class_objects_[index];
  }
  // Runs outside the mutex: the array's own reference keeps the factory alive, and a successful
  // query adds the caller's.
  return factory->QueryInterface(riid, ppv);
}

HRESULT COrvane3Module::TypeInfo(int index, const platform::InterfaceDescription& desc,
                                 ITypeInfo** info) noexcept {
  *info = type_infos_[index].load(std::memory_order_acquire);
  if (*info != nullptr) return S_OK;
  // Two threads may both have read null above; the second to get the mutex finds the first one's
  // pointer below instead of loading again.
  std::lock_guard<std::mutex> hold(guard_);
  *info = type_infos_[index].load(std::memory_order_relaxed);
  if (*info != nullptr) return S_OK;
  constexpr platform::TypeLibraryRef kLibrary{&LIBID_Orvane3Lib, kTypeLibMajor, kTypeLibMinor,
                                                  kTypeLibLocale};
  const HRESULT hr = platform::LoadTypeInfo(kLibrary, desc, &LockModule, info);
  // The release store pairs with the acquire load at the top, which runs without the mutex. After
  // a failure the slot stays null.
  if (SUCCEEDED(hr)) type_infos_[index].store(*info, std::memory_order_release);
  return hr;
}

}  // namespace orvane3
