// The two base interfaces of every object: IUnknown (interface query and reference counting) and
// IClassFactory (object creation). An object's first word points to its table of functions, each
// taking the object first, in the slot order declared here; the C++ classes below have exactly that
// layout because they hold nothing but virtual functions and derive singly.
// The identifiers are the platform's standard ones.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Interfaces have no virtual destructor (a destructor slot would break the table's layout): an
// object is destroyed by its last Release, never through an interface pointer, so the destructor
// is protected.
struct IUnknown {
  // Stores in *ppvObject the object's interface `riid` with its count raised by one and returns
  // S_OK; E_NOINTERFACE (and null) when the object has no such interface; E_POINTER when
  // ppvObject is null.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  // Raises the reference count; returns the new count.
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  // Lowers the reference count and destroys the object when it reaches 0; returns the new count.
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  // Creates an object and stores its interface `riid` in *ppvObject (S_OK, count 1). With an
  // outer object the new one is aggregated and only IUnknown may be asked for.
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                   void** ppvObject) = 0;
  // A non-zero fLock keeps the server loaded until a matching call with zero.
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
 protected:
  ~IClassFactory() = default;
};
