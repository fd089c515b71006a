/*
 * Finds members by identifier, compares names and reduces the numeric kinds of VARIANT to one
 * Number. ReadNumber resolves references first, then widens the value to int64_t or double.
 * Coerce, in the header, narrows that to the parameter's own type and checks its range.
 */
#include "platform/com/Automation.h"

namespace platform {

const MemberDescription* FindMember(const InterfaceDescription& desc, DISPID id) noexcept {
  for (const MemberDescription& m : desc.members) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

bool NameEquals(const OLECHAR* name, const char* ascii) noexcept {
  if (name == nullptr || ascii == nullptr) return false;
  auto fold = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (; *ascii != '\0'; ++name, ++ascii) {
    // When `name` is the shorter one, its terminator differs from the ASCII letter, so the loop
    // returns before reading past its end.
    if (fold(*name) != fold(static_cast<unsigned char>(*ascii))) return false;
  }
  return *name == u'\0';
}

namespace automation {

HRESULT ReadNumber(const VARIANT& in, Number& out) noexcept {
  const VARIANT* v = &in;
  if (v->vt == (VT_BYREF | VT_VARIANT)) {
    v = v->pvarVal;
    if (v == nullptr || (v->vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
  }
  const bool byref = (v->vt & VT_BYREF) != 0;
  if (byref && v->byref == nullptr) return DISP_E_TYPEMISMATCH;
  // The value members of a VARIANT share one address, so &llVal serves for whichever kind `vt`
  // names.
  const void* p = byref ? v->byref : &v->llVal;
  auto integer = [&](int64_t i) {
    out = {true, i, 0.0};
    return S_OK;
  };
  auto floating = [&](double d) {
    out = {false, 0, d};
    return S_OK;
  };
  switch (v->vt & ~VT_BYREF) {
    case VT_I1: return integer(*static_cast<const signed char*>(p));
    case VT_UI1: return integer(*static_cast<const uint8_t*>(p));
    case VT_I2: return integer(*static_cast<const int16_t*>(p));
    case VT_BOOL: return integer(*static_cast<const VARIANT_BOOL*>(p));
    case VT_UI2: return integer(*static_cast<const uint16_t*>(p));
    case VT_I4:
    case VT_INT: return integer(*static_cast<const int32_t*>(p));
    case VT_UI4:
    case VT_UINT: return integer(*static_cast<const uint32_t*>(p));
    case VT_I8: return integer(*static_cast<const int64_t*>(p));
    case VT_UI8: {
      uint64_t u = *static_cast<const uint64_t*>(p);
      // A plain cast would turn 2^64 - 1 into -1, which Coerce would then accept for a signed
      // parameter.
      if (u > static_cast<uint64_t>(INT64_MAX)) return DISP_E_OVERFLOW;
      return integer(static_cast<int64_t>(u));
    }
    case VT_R4: return floating(*static_cast<const float*>(p));
    case VT_R8: return floating(*static_cast<const double*>(p));
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace automation
}  // namespace platform
