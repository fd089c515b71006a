// For the integration tests: libOrvane3.so loaded the way a client loads it, and late-bound call
// helpers. ORVANE3_LIBRARY is the built library's path.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/server/ILucesManager.h"
#include "engine/server/ITerreno.h"
#include "engine/server/Orvane3Ids.h"

namespace orvane3::testing {

class Library {
 public:
  Library() {
    handle_ = ::dlopen(ORVANE3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) ADD_FAILURE() << ::dlerror();
  }
  ~Library() {
    if (handle_ != nullptr) {
      EXPECT_EQ(CanUnloadNow(), S_OK) << "an object or lock is still alive";
      ::dlclose(handle_);
    }
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  void* Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
    auto f = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(Symbol("DllGetClassObject"));
    return f(clsid, iid, ppv);
  }
  HRESULT CanUnloadNow() const {
    return reinterpret_cast<HRESULT (*)()>(Symbol("DllCanUnloadNow"))();
  }
  HRESULT Register() const { return reinterpret_cast<HRESULT (*)()>(Symbol("DllRegisterServer"))(); }
  HRESULT Unregister() const {
    return reinterpret_cast<HRESULT (*)()>(Symbol("DllUnregisterServer"))();
  }

  // A new object of the class, asked for `iid`; null (with a test failure) when it cannot be made.
  template <class I>
  I* Create(REFCLSID clsid, REFIID iid) const {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    if (factory == nullptr) return nullptr;
    I* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    return object;
  }

 private:
  void* handle_ = nullptr;
};

inline VARIANT V(uint8_t v) {
  VARIANT r{};
  r.vt = VT_UI1;
  r.bVal = v;
  return r;
}
inline VARIANT V(int16_t v) {
  VARIANT r{};
  r.vt = VT_I2;
  r.iVal = v;
  return r;
}
inline VARIANT V(int32_t v) {
  VARIANT r{};
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
inline VARIANT V(float v) {
  VARIANT r{};
  r.vt = VT_R4;
  r.fltVal = v;
  return r;
}
inline VARIANT Address(const void* p) {
  VARIANT r{};
  r.vt = VT_I8;
  r.llVal = reinterpret_cast<intptr_t>(p);
  return r;
}
template <class T>
VARIANT Ref(T* p) {
  VARIANT r{};
  r.byref = p;
  if constexpr (std::is_same_v<T, uint8_t>) r.vt = VT_BYREF | VT_UI1;
  if constexpr (std::is_same_v<T, int16_t>) r.vt = VT_BYREF | VT_I2;
  if constexpr (std::is_same_v<T, int32_t>) r.vt = VT_BYREF | VT_I4;
  return r;
}

// A script's variable passed by reference, as VBScript passes every argument it may write.
inline VARIANT Variable(VARIANT* v) {
  VARIANT r{};
  r.vt = VT_BYREF | VT_VARIANT;
  r.pvarVal = v;
  return r;
}

// Calls member `id` with the arguments in the order of the declaration (reversed here, as the
// convention wants). Returns the call's result code; the out-retval goes to *result.
inline HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
                    WORD flags = DISPATCH_METHOD) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  VARIANT ignored{};
  UINT arg_err = 0;
  return object->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &ignored, nullptr, &arg_err);
}

// The dispatch identifier of a name (DISPID_UNKNOWN when unknown).
inline DISPID IdOf(IDispatch* object, const std::u16string& name) {
  std::u16string copy = name;
  LPOLESTR names[] = {copy.data()};
  DISPID id = 0;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

}  // namespace orvane3::testing
