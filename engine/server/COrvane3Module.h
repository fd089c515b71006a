// The library-wide module object: the lock count that decides whether the library may be
// unloaded, the class objects (one per class, created on first request and kept) and the type
// descriptions (loaded on first use and kept). What it keeps is released when the library is
// unloaded. Constant-initialised where the C++ runtime's mutex allows it (mingw-w64's does not;
// there it is made when the DLL is loaded, still before any other code of the library runs).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/com/LateBinding.h"
#include "platform/com/Unknwn.h"

namespace orvane3 {

// One creatable class: its identity and how an object of it is made. `create` follows
// CreateInstance's rules once the out pointer and the aggregation request have been checked.
struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*create)(IUnknown* outer, REFIID riid, void** ppv) noexcept;
};

class COrvane3Module {
 public:
  static constexpr int kClasses = 2;
  static constexpr int kTypeInfos = 2;

  COrvane3Module() = default;
  // Releases the class objects and type descriptions that it keeps.
  ~COrvane3Module();
  COrvane3Module(const COrvane3Module&) = delete;
  COrvane3Module& operator=(const COrvane3Module&) = delete;

  // Raise and lower the lock count atomically; each returns the new count.
  int32_t Lock() noexcept { return lock_count_.fetch_add(1) + 1; }
  int32_t Unlock() noexcept { return lock_count_.fetch_sub(1) - 1; }
  int32_t GetLockCount() const noexcept { return lock_count_.load(); }

  // Hands out interface `riid` of the class object of class `index` of `classes`, creating the
  // class object on the first request. E_OUTOFMEMORY when it cannot be created (nothing kept);
  // the class object's QueryInterface result otherwise.
  // REQUIRES: ppv not null; 0 <= index < kClasses, and the same entry for an index every time.
  HRESULT GetClassObject(int index, const ClassEntry& entry, REFIID riid, void** ppv) noexcept;

  // Stores the type description of interface `index`, loaded on first use, and returns S_OK; the
  // failure to load it otherwise (tried again on the next call). The module keeps the reference:
  // callers that hand it out raise its count.
  // REQUIRES: 0 <= index < kTypeInfos, and the same description for an index every time.
  HRESULT TypeInfo(int index, const platform::InterfaceDescription& desc, ITypeInfo** info) noexcept;

 private:
  std::atomic<int32_t> lock_count_{0};
  std::mutex guard_;  // creation of the kept class objects and descriptions
  IClassFactory* class_objects_[kClasses] = {};
  std::atomic<ITypeInfo*> type_infos_[kTypeInfos] = {};
};

// The library's one module object.
COrvane3Module& Module() noexcept;

// Raises (true) or lowers (false) the lock count: a reference beyond the library's own to
// something the library keeps.
void LockModule(bool lock) noexcept;

}  // namespace orvane3
