/*
 * Serves late binding from the interface's own description, so the type library reference goes
 * unused and calls pass straight through.
 */
#include <new>

#include "platform/com/LateBinding.h"
#include "platform/com/TypeInfo.h"

namespace platform {

HRESULT LoadTypeInfo(const TypeLibraryRef&, const InterfaceDescription& desc, ServerLockHook hook,
                     ITypeInfo** info) noexcept {
  *info = new (std::nothrow) DispatchTypeInfo(desc, hook);
  // A failed nothrow new leaves *info null; otherwise the new object's initial count of 1 is the
  // caller's.
  return *info != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The description's thunks take VT_BYREF|VT_VARIANT for out-values themselves.
HRESULT InvokeTypeInfo(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) noexcept {
  return info->Invoke(instance, member, flags, params, result, exception, argErr);
}

}  // namespace platform
