/*
 * Answers interface queries on the class object, counts its references and forwards creation to
 * the entry's function, mirroring the count's steps between 1 and 2 in the module's lock count.
 */
#include "engine/server/ClassFactory.h"

namespace orvane3 {

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *ppvObject = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() {
  ULONG n = count_.fetch_add(1) + 1;
  if (n == 2) Module().Lock();
  return n;
}

ULONG ClassFactory::Release() {
  ULONG n = count_.fetch_sub(1) - 1;
  // Tests the value this very decrement produced: with two clients, 3 -> 2 leaves the lock count
  // alone and 2 -> 1 lowers it.
  if (n == 1) Module().Unlock();
  if (n == 0) delete this;
  return n;
}

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // An outer object needs the inner IUnknown, the pointer whose calls are not sent back to it.
  if (pUnkOuter != nullptr && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return entry_.create(pUnkOuter, riid, ppvObject);
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
  if (fLock) {
    Module().Lock();
  } else {
    Module().Unlock();
  }
  return S_OK;
}

}  // namespace orvane3
