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
                                LOCALE_NEUTRAL, &typeLib);
  if (FAILED(hr)) return hr;
  hr = typeLib->GetTypeInfoOfGuid(*desc.iid, info);
  typeLib->Release();
  return hr;
}

HRESULT InvokeTypeInfo(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) noexcept {
  bool variables = false;
  if (params != nullptr && params->cNamedArgs == 0 && params->rgvarg != nullptr) {
    for (UINT k = 0; k < params->cArgs; ++k) {
      variables = variables || params->rgvarg[k].vt == (VT_BYREF | VT_VARIANT);
    }
  }
  if (!variables) return info->Invoke(instance, member, flags, params, result, exception, argErr);

  try {
    FuncDescription f(info, member, flags);
    if (f.get() == nullptr || params->cArgs > static_cast<UINT>(f.get()->cParams)) {
      return info->Invoke(instance, member, flags, params, result, exception, argErr);
    }
    std::vector<VARIANTARG> args(params->rgvarg, params->rgvarg + params->cArgs);
    std::vector<Substitute> substitutes;
    substitutes.reserve(args.size());
    for (UINT k = 0; k < params->cArgs; ++k) {
      const ELEMDESC& p = f.get()->lprgelemdescParam[params->cArgs - 1 - k];
      const bool out = (p.paramdesc.wParamFlags & PARAMFLAG_FOUT) != 0 &&
                       (p.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) == 0;
      if (!out || args[k].vt != (VT_BYREF | VT_VARIANT) || args[k].pvarVal == nullptr ||
          p.tdesc.vt != VT_PTR || !TakesVariable(p.tdesc.lptdesc->vt)) {
        continue;
      }
      Substitute& s = substitutes.emplace_back(Substitute{args[k].pvarVal, p.tdesc.lptdesc->vt, {}});
      VariantInit(&s.local);
      args[k].vt = VT_BYREF | s.vt;
      args[k].byref = &s.local.bVal;  // every kind's value starts at the same place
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
