// Late-bound calls from a description of an interface: its members' names, dispatch identifiers
// and parameter directions, each member bound to its slot in the interface by a thunk that reads
// the arguments from a DISPPARAMS block and calls the method through the object's table.
//
// Arguments arrive last first. By-value integer and float parameters accept any integer kind and
// VT_R4/VT_R8 (range-checked, DISP_E_OVERFLOW; doubles rounded half to even), also through
// VT_BYREF or VT_BYREF|VT_VARIANT. A pointer parameter takes exactly VT_BYREF with its pointee's
// kind, and the address is passed through unchanged; an out parameter also takes a script's
// variable (VT_BYREF|VT_VARIANT), which receives the value as the declared kind. The out-retval parameter is not an
// argument: its value becomes the call's result.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/OAIdl.h"

namespace platform {

// Parameter directions, with the values of the platform's PARAMFLAG_ flags (whose own names
// are macros of the Windows headers).
inline constexpr uint16_t kParamIn = 0x1;
inline constexpr uint16_t kParamOut = 0x2;
inline constexpr uint16_t kParamRetval = 0x8;

struct ParamDescription {
  const char* name;
  uint16_t flags;
};

struct MemberDescription;

// Reads the arguments, calls the member on `instance` (an interface pointer) and stores its result.
using InvokeThunk = HRESULT (*)(void* instance, const MemberDescription& member,
                                const DISPPARAMS& params, VARIANT* result, UINT* argErr);

struct MemberDescription {
  DISPID id;
  const char* name;
  INVOKEKIND kind;
  std::span<const ParamDescription> params;
  const char* help;
  InvokeThunk invoke;
};

struct InterfaceDescription {
  const IID* iid;
  const char* name;
  const char* help;
  std::span<const MemberDescription> members;
};

// The member with this identifier, or null.
const MemberDescription* FindMember(const InterfaceDescription& desc, DISPID id) noexcept;

// True when the UTF-16 name equals the ASCII name without regard to case.
bool NameEquals(const OLECHAR* name, const char* ascii) noexcept;

namespace automation {

template <class T>
struct VtOf;
template <>
struct VtOf<uint8_t> : std::integral_constant<VARTYPE, VT_UI1> {};
template <>
struct VtOf<int16_t> : std::integral_constant<VARTYPE, VT_I2> {};
template <>
struct VtOf<int32_t> : std::integral_constant<VARTYPE, VT_I4> {};
template <>
struct VtOf<int64_t> : std::integral_constant<VARTYPE, VT_I8> {};
template <>
struct VtOf<float> : std::integral_constant<VARTYPE, VT_R4> {};

// A number read from a VARIANT: an integer, or a floating value.
struct Number {
  bool integral;
  int64_t i;
  double d;
};

// Reads a by-value number (through VT_BYREF and VT_BYREF|VT_VARIANT). DISP_E_TYPEMISMATCH for a
// kind that is not a number, DISP_E_OVERFLOW for an unsigned 64-bit value above INT64_MAX.
HRESULT ReadNumber(const VARIANT& v, Number& out) noexcept;

template <class T>
HRESULT Coerce(const VARIANT& v, T& out) noexcept {
  Number n{};
  HRESULT hr = ReadNumber(v, n);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_floating_point_v<T>) {
    double d = n.integral ? static_cast<double>(n.i) : n.d;
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      return DISP_E_OVERFLOW;
    }
    out = static_cast<T>(d);
  } else {
    int64_t i = n.i;
    if (!n.integral) {
      double r = std::nearbyint(n.d);
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      i = static_cast<int64_t>(r);
    }
    if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        i > static_cast<int64_t>(std::numeric_limits<T>::max())) {
      return DISP_E_OVERFLOW;
    }
    out = static_cast<T>(i);
  }
  return S_OK;
}

template <class T>
void StoreResult(VARIANT* result, T value) noexcept {
  VariantInit(result);
  result->vt = VtOf<T>::value;
  if constexpr (std::is_same_v<T, uint8_t>) result->bVal = value;
  if constexpr (std::is_same_v<T, int16_t>) result->iVal = value;
  if constexpr (std::is_same_v<T, int32_t>) result->lVal = value;
  if constexpr (std::is_same_v<T, int64_t>) result->llVal = value;
  if constexpr (std::is_same_v<T, float>) result->fltVal = value;
}

// One argument's storage: a by-value number, or a pointer that is the caller's or, for the
// out-retval, points at the slot's own value.
template <class T>
struct Slot {
  T value{};
  HRESULT Fetch(const VARIANT* v, uint16_t /*flags*/) noexcept {
    return v == nullptr ? E_UNEXPECTED : Coerce(*v, value);
  }
  T Get() noexcept { return value; }
  void Store(VARIANT*) noexcept {}
};

template <class T>
struct Slot<T*> {
  T* pointer = nullptr;
  T local{};
  VARIANT* variable = nullptr;  // a script's variable that an out-value goes back into
  HRESULT Fetch(const VARIANT* v, uint16_t flags) noexcept {
    if (flags & kParamRetval) {
      pointer = &local;
      return S_OK;
    }
    // A script passes its variables as VT_BYREF|VT_VARIANT: an out-value is written into a local
    // of the declared kind and then into the variable. A pointer that is read (a map) must be
    // the caller's own memory of that kind; a variable is not one.
    if ((flags & kParamOut) && v->vt == (VT_BYREF | VT_VARIANT)) {
      if (v->pvarVal == nullptr) return DISP_E_TYPEMISMATCH;
      variable = v->pvarVal;
      pointer = &local;
      return S_OK;
    }
    if (v->vt != (VT_BYREF | VtOf<T>::value)) return DISP_E_TYPEMISMATCH;
    pointer = static_cast<T*>(v->byref);
    // The method writes its out-values through the pointer: a null one cannot be called.
    if (pointer == nullptr && (flags & kParamOut)) return DISP_E_TYPEMISMATCH;
    return S_OK;
  }
  T* Get() noexcept { return pointer; }
  void Store(VARIANT* result) noexcept {
    if (variable != nullptr) {
      StoreResult(variable, local);
    } else if (pointer == &local && result != nullptr) {
      StoreResult(result, local);
    }
  }
};

template <auto Method>
struct Thunk;

template <class I, class... A, HRESULT (STDMETHODCALLTYPE I::*Method)(A...)>
struct Thunk<Method> {
  static HRESULT Call(void* instance, const MemberDescription& member, const DISPPARAMS& params,
                      VARIANT* result, UINT* argErr) noexcept {
    constexpr size_t kCount = sizeof...(A);
    if (member.params.size() != kCount) return E_UNEXPECTED;
    size_t inputs = kCount;
    if (kCount > 0 && (member.params[kCount - 1].flags & kParamRetval)) --inputs;
    if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (params.cArgs != inputs) return DISP_E_BADPARAMCOUNT;
    if (params.cArgs != 0 && params.rgvarg == nullptr) return E_INVALIDARG;

    std::tuple<Slot<A>...> slots;
    HRESULT hr = S_OK;
    auto fetch = [&]<size_t... K>(std::index_sequence<K...>) {
      ((SUCCEEDED(hr) ? (void)(hr = std::get<K>(slots).Fetch(
                               K < inputs ? &params.rgvarg[inputs - 1 - K] : nullptr,
                               member.params[K].flags),
                           (FAILED(hr) && argErr != nullptr
                                ? (void)(*argErr = static_cast<UINT>(inputs - 1 - K))
                                : (void)0))
                      : (void)0),
       ...);
    };
    fetch(std::index_sequence_for<A...>{});
    if (FAILED(hr)) return hr;

    I* target = static_cast<I*>(instance);
    hr = [&]<size_t... K>(std::index_sequence<K...>) {
      return (target->*Method)(std::get<K>(slots).Get()...);
    }(std::index_sequence_for<A...>{});
    if (FAILED(hr)) return hr;
    std::apply([&](auto&... slot) { (slot.Store(result), ...); }, slots);
    return hr;
  }
};

}  // namespace automation

// The thunk of an interface method, for a MemberDescription.
template <auto Method>
inline constexpr InvokeThunk kThunk = &automation::Thunk<Method>::Call;

}  // namespace platform
