// The class object of one creatable class. Its count is atomic and starts at 1, the library's
// own reference; the first reference beyond it (1 -> 2) raises the lock count and giving it back
// (2 -> 1) lowers it, so a client that holds a class object keeps the library loaded.
#pragma once

#include <atomic>

#include "engine/server/COrvane3Module.h"

namespace orvane3 {

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(const ClassEntry& entry) noexcept : entry_(entry) {}
  virtual ~ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  // IUnknown and IClassFactory only.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // E_POINTER for a null ppvObject (otherwise *ppvObject is set to null first);
  // CLASS_E_NOAGGREGATION when an outer object asks for anything but IUnknown; then the class's
  // creation: E_OUTOFMEMORY, the query's failure (nothing created), or S_OK with count 1.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  // Non-zero: lock count + 1; zero: lock count - 1. S_OK.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  const ClassEntry& entry_;
  std::atomic<ULONG> count_{1};
};

}  // namespace orvane3
