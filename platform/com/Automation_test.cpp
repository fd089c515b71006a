/*
 * Drives the dispatch thunks from end to end through a sample interface. Its members are described
 * in tables, bound with kThunk and called by identifier through DispatchImpl, as a script would
 * call them. The helpers build VARIANTs, and Invoke gathers the return code, the result and the
 * argument index. The tests cover argument order, number conversion, pointer parameters, refused
 * calls and name lookup.
 */
#include "platform/com/Automation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/DispatchImpl.h"
#include "platform/com/TypeInfo.h"

namespace {

using platform::kParamIn;
using platform::kParamOut;
using platform::kParamRetval;

struct ISample : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Mix(uint8_t a, int16_t b, int32_t c, float d, int64_t e,
                                        int32_t* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fill(uint8_t* bytes, int16_t* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Flag(uint8_t* pVal) = 0;

 protected:
  // Not virtual, so the interface's table holds only its methods; protected, so nobody deletes an
  // object through the interface.
  ~ISample() = default;
};

// The thunk returns E_UNEXPECTED unless there is one description per method parameter. A retval is
// recognised only in last place: here six are described and five arguments expected.
constexpr platform::ParamDescription kMixParams[] = {{"a", kParamIn}, {"b", kParamIn},
                                                     {"c", kParamIn}, {"d", kParamIn},
                                                     {"e", kParamIn},
                                                     {"result", kParamOut | kParamRetval}};
constexpr platform::ParamDescription kFillParams[] = {{"bytes", kParamIn},
                                                      {"out", kParamOut}};
constexpr platform::ParamDescription kFlagParams[] = {{"pVal", kParamOut | kParamRetval}};
const platform::MemberDescription kMembers[] = {
    {1, "Mix", INVOKE_FUNC, kMixParams, "", platform::kThunk<&ISample::Mix>},
    {2, "Fill", INVOKE_FUNC, kFillParams, "", platform::kThunk<&ISample::Fill>},
    {3, "Flag", INVOKE_PROPERTYGET, kFlagParams, "", platform::kThunk<&ISample::get_Flag>},
};
const IID kIID = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
const platform::InterfaceDescription kDesc{&kIID, "ISample", "", kMembers};

HRESULT Info(ITypeInfo** out) noexcept {
  // Built on the first call and kept until the program ends, so the pointer handed out outlives
  // the Sample it was asked from.
  static platform::DispatchTypeInfo info(kDesc, nullptr);
  *out = &info;
  return S_OK;
}

class Sample final : public platform::DispatchImpl<ISample, &Info> {
 public:
  virtual ~Sample() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  // The samples live on the stack, so the count is a constant and Release destroys nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Mix(uint8_t a, int16_t b, int32_t c, float d, int64_t e,
                                int32_t* result) override {
    // Keeps the arguments as the method received them, so a test can check each conversion apart
    // from the sum.
    got = {a, b, c, d, e};
    *result = a + b + c + static_cast<int32_t>(d) + static_cast<int32_t>(e);
    return S_OK;
  }
  // Writes two bytes through `bytes`, so a caller must pass room for at least two.
  HRESULT STDMETHODCALLTYPE Fill(uint8_t* bytes, int16_t* out) override {
    bytes[0] = 7;
    bytes[1] = 8;
    *out = -5;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Flag(uint8_t* pVal) override {
    *pVal = 200;
    return S_OK;
  }
  struct Args {
    uint8_t a;
    int16_t b;
    int32_t c;
    float d;
    int64_t e;
  } got{};
};

VARIANT I4(int32_t v) {
  VARIANT r{};
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
VARIANT R8(double v) {
  VARIANT r{};
  r.vt = VT_R8;
  r.dblVal = v;
  return r;
}
template <class T>
VARIANT ByRef(VARTYPE vt, T* p) {
  // Holds only the address: the variable behind it must outlive the call.
  VARIANT r{};
  r.vt = VT_BYREF | vt;
  r.byref = p;
  return r;
}

struct Call {
  HRESULT hr;
  VARIANT result;
  UINT argErr;
};

// `args` is in rgvarg order, the last parameter first.
Call Invoke(Sample& s, DISPID id, std::vector<VARIANT> args, WORD flags = DISPATCH_METHOD) {
  DISPPARAMS dp{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  // 99 is no valid index in these calls, so a test that expects 0, 1 or 4 also proves that argErr
  // was written.
  Call c{0, {}, 99};
  c.hr = s.Invoke(id, IID_NULL, 0, flags, &dp, &c.result, nullptr, &c.argErr);
  return c;
}

TEST(Automation, ArgumentsArriveLastFirstAndTheRetvalIsTheResult) {
  Sample s;
  VARIANT ui1{};
  ui1.vt = VT_UI1;
  ui1.bVal = 250;
  VARIANT i8{};
  i8.vt = VT_I8;
  i8.llVal = 0x100000000LL;
  // With five inputs, parameter K is read from rgvarg[4 - K]: `a` comes from ui1 at index 4 and
  // `e` from i8 at index 0.
  Call c = Invoke(s, 1, {i8, R8(1.5), I4(-70000), I4(-3), ui1});
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(s.got.a, 250);
  EXPECT_EQ(s.got.b, -3);
  EXPECT_EQ(s.got.c, -70000);
  EXPECT_EQ(s.got.d, 1.5f);
  EXPECT_EQ(s.got.e, 0x100000000LL);
  EXPECT_EQ(c.result.vt, VT_I4);
  // The 1.5 counts as 1, and 0x100000000 adds nothing to the low 32 bits, so the result is -69752.
  EXPECT_EQ(c.result.lVal, static_cast<int32_t>(250 - 3 - 70000 + 1 + 0x100000000LL));
}

TEST(Automation, NumbersAreCoercedWithRangeChecks) {
  struct Case {
    VARIANT a;  // first argument (uint8_t)
    HRESULT hr;
    uint8_t expect;
  };
  VARIANT bstr{};
  bstr.vt = VT_BSTR;
  int16_t through = 9;
  VARIANT inner = I4(12);
  // The parameter holds 0 to 255, so 256 and -1 overflow. 2.5 becomes 2 and 3.5 becomes 4, each
  // going to the even neighbour. The string is refused by its kind alone, and the null reference
  // before it is followed.
  const Case cases[] = {
      {I4(255), S_OK, 255},         {I4(256), DISP_E_OVERFLOW, 0},   {I4(-1), DISP_E_OVERFLOW, 0},
      {R8(2.5), S_OK, 2},           {R8(3.5), S_OK, 4},              {bstr, DISP_E_TYPEMISMATCH, 0},
      {ByRef(VT_I2, &through), S_OK, 9}, {ByRef(VT_VARIANT, &inner), S_OK, 12},
      {ByRef(VT_I4, static_cast<int32_t*>(nullptr)), DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& k : cases) {
    Sample s;
    // The other four arguments are zeros that fit their types, so only `a` can make the call fail.
    Call c = Invoke(s, 1, {I4(0), I4(0), I4(0), I4(0), k.a});
    EXPECT_EQ(c.hr, k.hr);
    if (k.hr == S_OK) {
      EXPECT_EQ(s.got.a, k.expect);
    } else {
      EXPECT_EQ(c.argErr, 4u);  // the first argument is the last in rgvarg
    }
  }
}

TEST(Automation, PointersPassThroughAndMustMatchTheirKind) {
  Sample s;
  uint8_t bytes[2] = {0, 0};
  int16_t out = 0;
  Call c = Invoke(s, 2, {ByRef(VT_I2, &out), ByRef(VT_UI1, bytes)});
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[1], 8);
  EXPECT_EQ(out, -5);
  // Fill has no retval, and its out-value went straight to the caller's memory, so nothing is
  // stored in the result.
  EXPECT_EQ(c.result.vt, VT_EMPTY);

  int32_t wrong = 0;
  // `bytes` is fetched first and accepted; then `out` fails, and as the last parameter it has
  // index 0.
  c = Invoke(s, 2, {ByRef(VT_I4, &wrong), ByRef(VT_UI1, bytes)});
  EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(c.argErr, 0u);
  // Null is refused because `out` is an out parameter; the thunk would pass a null on for one that
  // is only in.
  c = Invoke(s, 2, {ByRef(VT_I2, static_cast<int16_t*>(nullptr)), ByRef(VT_UI1, bytes)});
  EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
  c = Invoke(s, 2, {I4(1), ByRef(VT_UI1, bytes)});
  EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);

  // A script's variable takes an out-value as the declared kind, but is no memory to read.
  VARIANT variable{};
  variable.vt = VT_R8;
  VARIANT ref{};
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &variable;
  // The variable held a double. The method writes to a local int16_t, and after it succeeds the
  // variable is overwritten and becomes VT_I2.
  c = Invoke(s, 2, {ref, ByRef(VT_UI1, bytes)});
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(variable.vt, VT_I2);
  EXPECT_EQ(variable.iVal, -5);
  // `bytes` is only an in parameter, so the variable is not accepted for it. It is the first of
  // two, hence index 1.
  c = Invoke(s, 2, {ByRef(VT_I2, &out), ref});
  EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(c.argErr, 1u);
}

TEST(Automation, CallsThatCannotBeMadeGiveDispatchErrors) {
  Sample s;
  EXPECT_EQ(Invoke(s, 1, {I4(1)}).hr, DISP_E_BADPARAMCOUNT);
  // The retval is not counted as an argument, so Flag takes none.
  EXPECT_EQ(Invoke(s, 3, {I4(1)}, DISPATCH_PROPERTYGET).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Invoke(s, 42, {}).hr, DISP_E_MEMBERNOTFOUND);
  // The flags must include the member's own kind: Flag is a property get, so neither a method call
  // nor a put finds it, while both flags together do.
  EXPECT_EQ(Invoke(s, 3, {}, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Invoke(s, 3, {}, DISPATCH_PROPERTYPUT).hr, DISP_E_MEMBERNOTFOUND);
  Call flag = Invoke(s, 3, {}, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(flag.hr, S_OK);
  EXPECT_EQ(flag.result.vt, VT_UI1);
  EXPECT_EQ(flag.result.bVal, 200);

  VARIANT arg = I4(1);
  DISPID named = 0;
  // This call also has one argument too many, but the thunk checks for named arguments before it
  // counts.
  DISPPARAMS dp{&arg, &named, 1, 1};
  EXPECT_EQ(s.Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &dp, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(s.Invoke(3, kIID, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(s.Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // No result wanted: the retval is computed and dropped.
  EXPECT_EQ(s.Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr), S_OK);
}

TEST(Automation, NamesResolveWithoutRegardToCase) {
  Sample s;
  std::u16string mix = u"mIX", e = u"E", bogus = u"Bogus", flag = u"FLAG";
  // The first name is the member and the rest are its parameters, whose identifiers are their
  // positions from zero: `e` is the fifth, so 4.
  LPOLESTR names[] = {mix.data(), e.data(), bogus.data()};
  DISPID ids[3] = {0, 0, 0};
  EXPECT_EQ(s.GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 4);
  // One unknown parameter name fails the whole lookup, and its own slot is set to DISPID_UNKNOWN.
  EXPECT_EQ(s.GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
  LPOLESTR one[] = {flag.data()};
  EXPECT_EQ(s.GetIDsOfNames(IID_NULL, one, 1, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 3);
  LPOLESTR unknown[] = {bogus.data()};
  EXPECT_EQ(s.GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(s.GetIDsOfNames(kIID, one, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);

  UINT count = 0;
  EXPECT_EQ(s.GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(s.GetTypeInfoCount(nullptr), E_POINTER);
  ITypeInfo* info = nullptr;
  // There is one type description, so 0 is the only valid index.
  EXPECT_EQ(s.GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  ASSERT_EQ(s.GetTypeInfo(0, 0, &info), S_OK);
  EXPECT_EQ(info->GetTypeAttr(nullptr), E_NOTIMPL);
  info->Release();
}

}  // namespace
