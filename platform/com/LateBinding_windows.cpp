#include <vector>

#include "platform/com/LateBinding.h"

namespace platform {
namespace {

// The pointee kinds that a script's variable can stand in for.
bool TakesVariable(VARTYPE vt) noexcept { return vt == VT_UI1 || vt == VT_I2 || vt == VT_I4 || vt == VT_R4; }

// The description of member `id` callable with `flags`, released at the end of its scope.
class FuncDescription {
 public:
  FuncDescription(ITypeInfo* info, DISPID id, WORD flags) noexcept : info_(info) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return;
    const UINT count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count && desc_ == nullptr; ++i) {
      FUNCDESC* f = nullptr;
      if (FAILED(info->GetFuncDesc(i, &f))) continue;
      const WORD kind = f->invkind == INVOKE_PROPERTYGET ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
      if (f->memid == id && (flags & kind) != 0) {
        desc_ = f;
      } else {
        info->ReleaseFuncDesc(f);
      }
    }
  }
  ~FuncDescription() {
    if (desc_ != nullptr) info_->ReleaseFuncDesc(desc_);
  }
  FuncDescription(const FuncDescription&) = delete;
  FuncDescription& operator=(const FuncDescription&) = delete;
  const FUNCDESC* get() const noexcept { return desc_; }

 private:
  ITypeInfo* info_;
  FUNCDESC* desc_ = nullptr;
};

// The out-value of one argument, kept in a local of the declared kind.
struct Substitute {
  VARIANT* variable;  // the script's variable
  VARTYPE vt;
  VARIANT local;
};

}  // namespace

HRESULT LoadTypeInfo(const TypeLibraryRef& lib, const InterfaceDescription& desc, ServerLockHook,
                     ITypeInfo** info) noexcept {
  *info = nullptr;
  ITypeLib* typeLib = nullptr;
  HRESULT hr = ::LoadRegTypeLib(*lib.libid, static_cast<WORD>(lib.major), static_cast<WORD>(lib.minor),
                                static_cast<LCID>(lib.locale), &typeLib);
  if (FAILED(hr)) return hr;
  hr = typeLib->GetTypeInfoOfGuid(*desc.iid, info);
  typeLib->Release();
  return hr;
}

HRESULT InvokeTypeInfo(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) noexcept {
  try {
    FuncDescription f(info, member, flags);
    // Unknown members and named arguments: oleaut32's own answers.
    if (f.get() == nullptr || params == nullptr || params->cNamedArgs != 0) {
      return info->Invoke(instance, member, flags, params, result, exception, argErr);
    }
    const FUNCDESC& desc = *f.get();
    UINT inputs = static_cast<UINT>(desc.cParams);
    if (inputs > 0 && (desc.lprgelemdescParam[inputs - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) --inputs;
    // oleaut32 would call with arguments missing or left over.
    if (params->cArgs != inputs) return DISP_E_BADPARAMCOUNT;
    if (inputs != 0 && params->rgvarg == nullptr) return E_INVALIDARG;

    std::vector<VARIANTARG> args(params->rgvarg, params->rgvarg + params->cArgs);
    std::vector<Substitute> substitutes;
    substitutes.reserve(args.size());  // no reallocation: the arguments point into it
    for (UINT k = 0; k < params->cArgs; ++k) {
      const ELEMDESC& p = desc.lprgelemdescParam[params->cArgs - 1 - k];
      if (p.tdesc.vt != VT_PTR) continue;
      const VARTYPE pointee = p.tdesc.lptdesc->vt;
      const bool out = (p.paramdesc.wParamFlags & PARAMFLAG_FOUT) != 0;
      if (out && args[k].vt == (VT_BYREF | VT_VARIANT) && args[k].pvarVal != nullptr && TakesVariable(pointee)) {
        Substitute& s = substitutes.emplace_back(Substitute{args[k].pvarVal, pointee, {}});
        VariantInit(&s.local);
        args[k].vt = VT_BYREF | pointee;
        args[k].byref = &s.local.bVal;  // every kind's value starts at the same place
        continue;
      }
      // A pointer is the caller's memory of the declared kind: oleaut32 would pass the address of
      // a temporary copy of a plain value, which the method may keep (a map) or write through.
      if (args[k].vt != (VT_BYREF | pointee) || args[k].byref == nullptr) {
        if (argErr != nullptr) *argErr = k;
        return DISP_E_TYPEMISMATCH;
      }
    }
    DISPPARAMS local{args.data(), nullptr, params->cArgs, 0};
    const HRESULT hr = info->Invoke(instance, member, flags, &local, result, exception, argErr);
    if (SUCCEEDED(hr)) {
      for (Substitute& s : substitutes) {
        VariantClear(s.variable);
        s.local.vt = s.vt;
        *s.variable = s.local;
      }
    }
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform
