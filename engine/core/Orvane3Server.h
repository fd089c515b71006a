// The library's four server entry points, exported with C linkage. Standard-call on the original
// platform; this platform's default convention here.
#pragma once

#include "platform/com/Unknwn.h"

#define ORVANE3_EXPORT __attribute__((visibility("default")))

extern "C" {

// Hands out interface `riid` (IUnknown or IClassFactory) of the class object of Terreno or
// LucesManager, creating it on the first request. E_POINTER for a null ppv; otherwise *ppv is
// null on failure: CLASS_E_CLASSNOTAVAILABLE for another class, E_NOINTERFACE for another
// interface, E_OUTOFMEMORY.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept;

// S_OK when the lock count is 0 (no object, no extra class-object reference, no LockServer),
// otherwise S_FALSE. Safe from any thread.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllCanUnloadNow() noexcept;

// Writes the registration into the registry file (see engine/core/Registro.h), with this
// library's absolute path; returns the first failure or S_OK.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllRegisterServer() noexcept;

// Removes the registration from the registry file.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllUnregisterServer() noexcept;

}  // extern "C"
