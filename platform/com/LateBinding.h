// Where the late binding of a dual interface comes from. On Linux a DispatchTypeInfo
// (platform/com/TypeInfo.h) made from the interface's description serves it; on Windows the
// registered type library through oleaut32, whose ITypeInfo also answers GetTypeAttr,
// GetFuncDesc and GetNames.
#pragma once

#include "platform/com/Automation.h"

namespace platform {

// Called when the first reference beyond the owner's own is taken (true) and when it is given
// back (false): a server counts them as locks, so it is not unloaded under a caller's feet.
using ServerLockHook = void (*)(bool lock) noexcept;

// The type library that describes the interfaces.
struct TypeLibraryRef {
  const GUID* libid;
  unsigned major, minor;
  unsigned locale;  // the one the library is registered under
};

// Stores in *info the type description of the interface `desc` (count 1, the caller's) and
// returns S_OK; otherwise the failure (E_OUTOFMEMORY; the platform's result when the type library
// is not registered or cannot be loaded) with *info null. `hook`, when the platform's description
// supports it, hears of references beyond the caller's. REQUIRES: `desc` outlives the description.
HRESULT LoadTypeInfo(const TypeLibraryRef& lib, const InterfaceDescription& desc, ServerLockHook hook,
                     ITypeInfo** info) noexcept;

// ITypeInfo::Invoke of `info` on `instance`, where an argument given as VT_BYREF|VT_VARIANT (as a
// script passes its variables) for an [out] byte, short, long or float parameter is written into a
// local of the declared type and then into the variant as that type. Any other pointer parameter
// needs exactly a non-null VT_BYREF of its kind (DISP_E_TYPEMISMATCH, *argErr its index in
// rgvarg), and the argument count must be the declared one (DISP_E_BADPARAMCOUNT); nothing is
// called then.
HRESULT InvokeTypeInfo(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) noexcept;

}  // namespace platform
