// The four IDispatch members of a dual interface, served by the interface's type description.
// `GetInfo` stores the description without raising its count and returns S_OK, or the failure
// to load it (then nothing is called).
#pragma once

#include "platform/com/LateBinding.h"
#include "platform/com/OAIdl.h"

namespace platform {

template <class Interface, HRESULT (*GetInfo)(ITypeInfo**) noexcept>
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
    ITypeInfo* info = nullptr;
    if (HRESULT hr = GetInfo(&info); FAILED(hr)) return hr;
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    if (HRESULT hr = GetInfo(&info); FAILED(hr)) return hr;
    return info->GetIDsOfNames(rgszNames, cNames, rgDispId);
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    if (HRESULT hr = GetInfo(&info); FAILED(hr)) return hr;
    return InvokeTypeInfo(info, static_cast<Interface*>(this), dispIdMember, wFlags, pDispParams,
                          pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  ~DispatchImpl() = default;
};

}  // namespace platform
