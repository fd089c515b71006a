/*
 * Implements a type description over a fixed table of members. A caller first turns names into
 * identifiers, then passes an identifier to Invoke, which finds the member again and hands the
 * arguments to that member's own thunk. The object keeps no state between calls except its
 * reference count, whose crossings between 1 and 2 are reported to the server's lock hook.
 */
#include "platform/com/TypeInfo.h"

namespace platform {

HRESULT DispatchTypeInfo::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeInfo)) {
    *ppvObject = static_cast<ITypeInfo*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchTypeInfo::AddRef() {
  ULONG n = count_.fetch_add(1) + 1;
  // Tests the value this call's atomic step produced, not a fresh read of count_, so a rise from 1
  // to 2 is reported by the one thread that made it; going from 2 to 3 reports nothing.
  if (n == 2 && hook_ != nullptr) hook_(true);
  return n;
}

ULONG DispatchTypeInfo::Release() {
  ULONG n = count_.fetch_sub(1) - 1;
  // Mirrors AddRef: falling from 2 to 1 leaves only the owner's reference, so the lock is given
  // back. The final release, 1 to 0, calls no hook.
  if (n == 1 && hook_ != nullptr) hook_(false);
  if (n == 0) delete this;
  return n;
}

HRESULT DispatchTypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
  if (rgszNames == nullptr || pMemId == nullptr) return E_INVALIDARG;
  // Must precede the lookup, which reads rgszNames[0].
  if (cNames == 0) return S_OK;
  const MemberDescription* member = nullptr;
  for (const MemberDescription& m : desc_.members) {
    if (NameEquals(rgszNames[0], m.name)) {
      member = &m;
      break;
    }
  }
  HRESULT hr = S_OK;
  // An unknown member does not end the call: the remaining slots are still filled, with
  // MEMBERID_NIL. For a known member, its second parameter and an unknown name, the slots become
  // its id, 1 and MEMBERID_NIL, and the result is DISP_E_UNKNOWNNAME.
  pMemId[0] = member != nullptr ? member->id : MEMBERID_NIL;
  if (member == nullptr) hr = DISP_E_UNKNOWNNAME;
  for (UINT i = 1; i < cNames; ++i) {
    pMemId[i] = MEMBERID_NIL;
    if (member != nullptr) {
      for (size_t k = 0; k < member->params.size(); ++k) {
        if (NameEquals(rgszNames[i], member->params[k].name)) pMemId[i] = static_cast<MEMBERID>(k);
      }
    }
    if (pMemId[i] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchTypeInfo::Invoke(void* pvInstance, MEMBERID memid, WORD wFlags,
                                 DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                 EXCEPINFO* /*pExcepInfo*/, UINT* puArgErr) {
  const MemberDescription* member = FindMember(desc_, memid);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const WORD needed = member->kind == INVOKE_PROPERTYGET ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
  // One matching bit is enough, so a caller that sets both flags reaches methods and property gets
  // alike.
  if ((wFlags & needed) == 0) return DISP_E_MEMBERNOTFOUND;
  if (pvInstance == nullptr || pDispParams == nullptr) return E_INVALIDARG;
  return member->invoke(pvInstance, *member, *pDispParams, pVarResult, puArgErr);
}

// What this description cannot hand out.
HRESULT DispatchTypeInfo::GetTypeAttr(TYPEATTR**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetTypeComp(ITypeComp**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetFuncDesc(UINT, FUNCDESC**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetVarDesc(UINT, VARDESC**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetNames(MEMBERID, BSTR*, UINT, UINT*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetRefTypeOfImplType(UINT, HREFTYPE*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetImplTypeFlags(UINT, INT*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetDocumentation(MEMBERID, BSTR*, BSTR*, DWORD*, BSTR*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetRefTypeInfo(HREFTYPE, ITypeInfo**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, void**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::CreateInstance(IUnknown*, REFIID, void**) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetMops(MEMBERID, BSTR*) { return E_NOTIMPL; }
HRESULT DispatchTypeInfo::GetContainingTypeLib(ITypeLib**, UINT*) { return E_NOTIMPL; }
// Nothing to free, since the matching getters hand out no records.
void DispatchTypeInfo::ReleaseTypeAttr(TYPEATTR*) {}
void DispatchTypeInfo::ReleaseFuncDesc(FUNCDESC*) {}
void DispatchTypeInfo::ReleaseVarDesc(VARDESC*) {}

}  // namespace platform
