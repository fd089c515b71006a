// The four IDispatch members of a dual interface, served by the interface's type description.
// `GetInfo` returns the description without raising its count (null when it cannot be had).
#pragma once

#include "platform/com/OAIdl.h"

namespace platform {

template <class Interface, ITypeInfo* (*GetInfo)() noexcept>
class DispatchImpl : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    ITypeInfo* info = GetInfo();
    if (info == nullptr) return E_OUTOFMEMORY;
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = GetInfo();
    if (info == nullptr) return E_OUTOFMEMORY;
    return info->GetIDsOfNames(rgszNames, cNames, rgDispId);
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = GetInfo();
    if (info == nullptr) return E_OUTOFMEMORY;
    return info->Invoke(static_cast<Interface*>(this), dispIdMember, wFlags, pDispParams,
                        pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  ~DispatchImpl() = default;
};

}  // namespace platform
