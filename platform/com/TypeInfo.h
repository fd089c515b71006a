// A type description served from an InterfaceDescription: it resolves names and makes late-bound
// calls; the members that hand out records or strings (attributes, descriptions, names,
// documentation) return E_NOTIMPL, because this platform has no allocator that the caller and the
// library share for them. Its count is atomic: one description serves every object of a class.
#pragma once

#include <atomic>

#include "platform/com/Automation.h"
#include "platform/com/LateBinding.h"

namespace platform {

class DispatchTypeInfo final : public ITypeInfo {
 public:
  // Count 1, held by the creator. REQUIRES: `desc` outlives the object.
  DispatchTypeInfo(const InterfaceDescription& desc, ServerLockHook hook) noexcept
      : desc_(desc), hook_(hook) {}
  virtual ~DispatchTypeInfo() = default;
  DispatchTypeInfo(const DispatchTypeInfo&) = delete;
  DispatchTypeInfo& operator=(const DispatchTypeInfo&) = delete;

  const InterfaceDescription& description() const noexcept { return desc_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override;
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override;
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                     UINT* pcNames) override;
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
  // Member names and, after the first, that member's parameter names (identifiers 0, 1, ... in
  // declaration order). Unknown names get MEMBERID_NIL and the call DISP_E_UNKNOWNNAME.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                          MEMBERID* pMemId) override;
  // DISP_E_MEMBERNOTFOUND for an unknown identifier or a wFlags that does not fit the member (a
  // method needs DISPATCH_METHOD, a property get DISPATCH_PROPERTYGET); E_INVALIDARG for a null
  // instance or argument block; the argument errors of Automation.h, with *puArgErr the index in
  // rgvarg of the argument at fault.
  HRESULT STDMETHODCALLTYPE Invoke(void* pvInstance, MEMBERID memid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                             DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName,
                                        BSTR* pBstrName, WORD* pwOrdinal) override;
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND invKind, void** ppv) override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override;
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* pBstrMops) override;
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) override;

 private:
  const InterfaceDescription& desc_;
  ServerLockHook hook_;
  std::atomic<ULONG> count_{1};
};

}  // namespace platform
