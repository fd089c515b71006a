// The two forms of a library object. T holds the interface's methods and
// `HRESULT InternalQueryInterface(REFIID, void**)`, which hands out T's one interface pointer
// (for IUnknown, IDispatch and T's own interface) through T's IUnknown.
//
// CComObject<T>: a plain object; its IUnknown counts (single-threaded: the object is used only on
// the thread that created it) and the last Release destroys it.
// CComAggObject<T>: an object aggregated into an outer object. It is itself the inner IUnknown,
// which counts and answers IUnknown with itself; the interface it holds (a CComContainedObject)
// sends its IUnknown calls to the outer object.
// Both raise the lock count when made and lower it when destroyed.
#pragma once

#include <new>

#include "engine/server/COrvane3Module.h"

namespace orvane3 {

template <class T>
class CComObject final : public T {
 public:
  CComObject() noexcept { Module().Lock(); }
  ~CComObject() override { Module().Unlock(); }
  CComObject(const CComObject&) = delete;
  CComObject& operator=(const CComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return T::InternalQueryInterface(riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --count_;
    if (n == 0) delete this;
    return n;
  }

 private:
  ULONG count_ = 0;
};

template <class T>
class CComContainedObject final : public T {
 public:
  explicit CComContainedObject(IUnknown* outer) noexcept : outer_(outer) {}
  ~CComContainedObject() override = default;
  CComContainedObject(const CComContainedObject&) = delete;
  CComContainedObject& operator=(const CComContainedObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return outer_->QueryInterface(riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

 private:
  IUnknown* outer_;  // not counted: the outer object owns the aggregate, not the other way round
};

template <class T>
class CComAggObject final : public IUnknown {
 public:
  explicit CComAggObject(IUnknown* outer) noexcept : contained_(outer) { Module().Lock(); }
  virtual ~CComAggObject() { Module().Unlock(); }
  CComAggObject(const CComAggObject&) = delete;
  CComAggObject& operator=(const CComAggObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return contained_.InternalQueryInterface(riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --count_;
    if (n == 0) delete this;
    return n;
  }

 private:
  CComContainedObject<T> contained_;
  ULONG count_ = 0;
};

// Makes an object of T by CreateInstance's rules (REQUIRES ppv not null and, with an outer
// object, riid == IID_IUnknown): a plain object queried for `riid`, or an aggregatable one queried
// for its inner IUnknown. A failed query destroys the new object again.
template <class T>
HRESULT CreateComObject(IUnknown* outer, REFIID riid, void** ppv) noexcept {
  HRESULT hr;
  if (outer == nullptr) {
    auto* object = new (std::nothrow) CComObject<T>();
    if (object == nullptr) return E_OUTOFMEMORY;
    hr = object->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete object;
  } else {
    auto* object = new (std::nothrow) CComAggObject<T>(outer);
    if (object == nullptr) return E_OUTOFMEMORY;
    hr = object->QueryInterface(IID_IUnknown, ppv);
    if (FAILED(hr)) delete object;
  }
  return hr;
}

}  // namespace orvane3
