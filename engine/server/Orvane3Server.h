// The library's four server entry points, exported with C linkage, standard-call on 32-bit x86.
// Declared as the platform's own headers declare them, without noexcept (a noexcept declaration
// would not match theirs); their bodies let no exception out.
#pragma once

#include "platform/os/CallingConvention.h"
#include "platform/com/Unknwn.h"

#define ORVANE3_EXPORT PLATFORM_EXPORT

extern "C" {

// Hands out interface `riid` (IUnknown or IClassFactory) of the class object of Terreno or
// LucesManager, creating it on the first request. E_POINTER for a null ppv; otherwise *ppv is
// null on failure: CLASS_E_CLASSNOTAVAILABLE for another class, E_NOINTERFACE for another
// interface, E_OUTOFMEMORY.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

// S_OK when the lock count is 0 (no object, no extra class-object reference, no LockServer),
// otherwise S_FALSE. Safe from any thread.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllCanUnloadNow();

// Writes the registration into the registry file (see engine/server/Registro.h), with this
// library's absolute path; returns the first failure or S_OK.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllRegisterServer();

// Removes the registration from the registry file.
ORVANE3_EXPORT HRESULT STDMETHODCALLTYPE DllUnregisterServer();

}  // extern "C"
