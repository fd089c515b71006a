// The registered Orvane3.dll as a Windows client sees it: objects made by CoCreateInstance
// through the registry, every method of both interfaces called through widl's declarations, late
// binding with typed and script-style arguments, and the type information oleaut32 serves.
#include <initguid.h>
#include <windows.h>
#include <cguid.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane3_h.h"

namespace {

// Each test runs between SetUp and TearDown, so COM is up for exactly one test body. Interface
// pointers have to be released inside the body, because TearDown closes COM on the thread; Var
// locals are cleared in time, since they go out of scope when the body returns.
class Orvane3Com : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when the thread was already
  // initialised; that answer needs its CoUninitialize too.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // The caller owns the one reference returned and must Release it. A failed creation is recorded
  // by EXPECT_EQ without stopping the test, and p then stays null, hence the ASSERT_NE after each
  // call.
  template <class I>
  I* Create(REFCLSID clsid, REFIID iid) {
    I* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
  }
};

// A VARIANT released at the end of its scope.
struct Var : VARIANT {
  // VariantInit makes the value VT_EMPTY, so the destructor can clear a Var that no call ever
  // filled.
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
};

// Calls a member by name as a script does: name to DISPID, then DISPID to call. A failed lookup is
// returned as it is, which the NoExiste check relies on. The arguments are copied bit by bit and
// never cleared here, so whatever they point to stays the caller's.
HRESULT Invoke(IDispatch* d, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result,
               WORD flags = DISPATCH_METHOD) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // DISPPARAMS holds positional arguments last to first: {4, map, 16} written in declaration order
  // goes out as {16, map, 4}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  UINT argErr = 0;
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, &argErr);
}

VARIANT I4(LONG v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
// The result only borrows p, which must stay valid during the call and point to storage of type
// vt. With VT_VARIANT, p is a whole VARIANT, so the callee can change its type as well as its
// value.
VARIANT ByRef(VARTYPE vt, void* p) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BYREF | vt;
  r.byref = p;
  return r;
}

TEST_F(Orvane3Com, EveryProgIdNamesItsClass) {
  const struct {
    const wchar_t* progId;
    const CLSID* clsid;
  } cases[] = {{L"Orvane3.Terreno", &CLSID_Terreno},
               {L"Orvane3.Terreno.1", &CLSID_Terreno},
               {L"Orvane3.LucesManager", &CLSID_LucesManager},
               {L"Orvane3.LucesManager.1", &CLSID_LucesManager}};
  for (const auto& c : cases) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, *c.clsid));
    IDispatch* d = Create<IDispatch>(clsid, IID_IDispatch);
    ASSERT_NE(d, nullptr);
    d->Release();
  }
  // An interface's IID is a well-formed GUID but is not registered as a class, so creation has to
  // fail in the registry lookup.
  IUnknown* none = nullptr;
  EXPECT_EQ(CoCreateInstance(IID_ITerreno, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&none)),
            REGDB_E_CLASSNOTREG);
}

TEST_F(Orvane3Com, EveryLucesManagerMethodEarlyBound) {
  ILucesManager* l = Create<ILucesManager>(CLSID_LucesManager, IID_ILucesManager);
  ASSERT_NE(l, nullptr);
  std::vector<LONG> map(16 * 16, 0);
  ASSERT_EQ(l->Iniciar(4, map.data(), 16), S_OK);
  LONG id = 0, other = 0, n = 0, index = 0;
  ASSERT_EQ(l->Crear(5, 6, 200, 100, 50, 3, 255, 1, 0, 24, &id), S_OK);
  ASSERT_EQ(l->Crear(9, 9, 10, 20, 30, 2, 128, 2, 0, 24, &other), S_OK);
  EXPECT_NE(id, 0);
  EXPECT_NE(other, id);
  EXPECT_EQ(l->Count(&n), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(l->Find(id, &index), S_OK);
  EXPECT_EQ(index, -1);
  BYTE r = 0, g = 0, b = 0, check = 0, flag = 0;
  EXPECT_EQ(l->Get_Color(id, &r, &g, &b), S_OK);
  // Packing the bytes as 0xC86432 checks all three values and their order in one comparison;
  // swapped red and blue would give 0x3264C8.
  EXPECT_EQ((r << 16) | (g << 8) | b, (200 << 16) | (100 << 8) | 50);
  EXPECT_EQ(l->Check(id, &check), S_OK);
  EXPECT_EQ(check, 1);
  BYTE x = 0, y = 0, R = 0, G = 0, B = 0, radio = 0, brillo = 0, inicio = 0, fin = 0, rtn = 0;
  short tipo = 0, px = 0, py = 0;
  // The status and the answer are separate: the HRESULT tells whether the call worked, while rtn,
  // the last out parameter, is 1 for this existing light.
  EXPECT_EQ(l->Get_Light(id, &x, &y, &R, &G, &B, &radio, &brillo, &tipo, &inicio, &fin, &rtn), S_OK);
  EXPECT_EQ(rtn, 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(tipo, 1);
  EXPECT_EQ(fin, 24);
  EXPECT_EQ(l->Move(id, 7, 8, 3, -3), S_OK);
  EXPECT_EQ(l->Get_Light_Ext(id, &x, &y, &R, &G, &B, &radio, &brillo, &tipo, &inicio, &fin, &px, &py, &rtn),
            S_OK);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(l->MovePixel(0, 100, 200), S_OK);
  // Read before LightsUpdated, where 1 is expected; the same getter must give 0 after it, so the
  // calls between the two reads cannot be reordered freely.
  EXPECT_EQ(l->get_NeedUpdateLights(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(l->SetFraccionDia(12), S_OK);
  EXPECT_EQ(l->PreProcesar(16.0f), S_OK);
  EXPECT_EQ(l->Actualizar(), S_OK);
  EXPECT_EQ(l->LightsUpdated(), S_OK);
  EXPECT_EQ(l->get_NeedUpdateLights(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(l->MapUpdated(), S_OK);
  EXPECT_EQ(l->get_NeedUpdateMap(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  LONG it = -1;
  // The iterator is started before Iterar is asked for a light; the first one expected is the
  // first created.
  EXPECT_EQ(l->Iterador_Iniciar(), S_OK);
  EXPECT_EQ(l->Iterar(&it), S_OK);
  EXPECT_EQ(it, id);
  // Only the first light goes here. The second is still there, so Remove_All has something to
  // remove before Count must be 0.
  EXPECT_EQ(l->Quitar(id), S_OK);
  EXPECT_EQ(l->Check(id, &check), S_OK);
  EXPECT_EQ(check, 0);
  EXPECT_EQ(l->Remove_All(), S_OK);
  EXPECT_EQ(l->Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  l->Release();
}

TEST_F(Orvane3Com, EveryTerrenoMethodEarlyBound) {
  ITerreno* t = Create<ITerreno>(CLSID_Terreno, IID_ITerreno);
  ASSERT_NE(t, nullptr);
  constexpr int kTamanio = 4, kN = kTamanio * kTamanio;
  // Intensity takes one element more than the 16 cells, 17 in all; the normals take 3 floats per
  // cell and the corners 5.
  std::vector<BYTE> intensidad(kN + 1, 128), sombra(kN, 0);
  std::vector<LONG> original(kN, 0x00FFFFFF), resultado(kN, 0), base(kN, 0x00FFFFFF);
  std::vector<short> alturas(kN, 1);
  std::vector<float> normales(3 * kN), esquinas(5 * kN, 0.0f);
  float sol[3] = {0.0f, 0.0f, 1.0f};
  ASSERT_EQ(t->IniciarColores(intensidad.data(), 0, original.data(), resultado.data(), base.data(), sombra.data(),
                              alturas.data(), kTamanio),
            S_OK);
  EXPECT_EQ(t->Recalcular(0, 0, 0), S_OK);
  // White at intensity 128: 255 * 128 = 32640, shifted right by 8 is 127, so each channel is 0x7F
  // and the colour 0x7F7F7F. The mask leaves the top byte out.
  EXPECT_EQ(resultado[0] & 0xFFFFFF, (0xFF * 128 >> 8) * 0x010101);
  EXPECT_EQ(t->Refresh(0, 0, 0), S_OK);
  // The cast to unsigned keeps the shift from extending the sign: a top byte of 0xFF would
  // otherwise read as -1, not 255.
  EXPECT_EQ(static_cast<uint32_t>(resultado[0]) >> 24, 255u);
  // The interface takes these addresses as LONG, so the casts compile only where a pointer fits in
  // 32 bits.
  EXPECT_EQ(t->CalcularNormales(reinterpret_cast<LONG>(normales.data()), reinterpret_cast<LONG>(esquinas.data())),
            S_OK);
  EXPECT_EQ(t->SuavizarNormales(reinterpret_cast<LONG>(normales.data())), S_OK);
  EXPECT_EQ(t->CalcularSombrasMapa(reinterpret_cast<LONG>(sol), reinterpret_cast<LONG>(normales.data())), S_OK);
  EXPECT_EQ(t->SombrearMapa(), S_OK);
  EXPECT_EQ(t->SombrearMapaHQ(), S_OK);
  t->Release();
}

TEST_F(Orvane3Com, LateBindingTakesTypedAndScriptArguments) {
  IDispatch* d = Create<IDispatch>(CLSID_LucesManager, IID_IDispatch);
  ASSERT_NE(d, nullptr);
  std::vector<LONG> map(16 * 16, 0);
  Var ignored;
  ASSERT_EQ(Invoke(d, L"Iniciar", {I4(4), ByRef(VT_I4, map.data()), I4(16)}, &ignored), S_OK);
  Var id;
  // Ten arguments against eleven early bound: the new light's id is the return value and arrives
  // in the result VARIANT.
  ASSERT_EQ(Invoke(d, L"Crear", {I4(5), I4(6), I4(200), I4(100), I4(50), I4(3), I4(255), I4(1), I4(0), I4(24)}, &id),
            S_OK);
  ASSERT_EQ(id.vt, VT_I4);

  BYTE rgb[3] = {};
  ASSERT_EQ(Invoke(d, L"Get_Color", {I4(id.lVal), ByRef(VT_UI1, &rgb[0]), ByRef(VT_UI1, &rgb[1]), ByRef(VT_UI1, &rgb[2])},
                   &ignored),
            S_OK);
  EXPECT_EQ(rgb[0], 200);
  EXPECT_EQ(rgb[2], 50);

  // Untyped variables take on the type of what is written. The middle one starts with a string, to
  // show that an old value is replaced by the byte 100 and its type becomes VT_UI1.
  Var variables[3];
  variables[1].vt = VT_BSTR;  // a variable that held a text before
  variables[1].bstrVal = SysAllocString(L"antes");
  ASSERT_EQ(Invoke(d, L"Get_Color",
                   {I4(id.lVal), ByRef(VT_VARIANT, &variables[0]), ByRef(VT_VARIANT, &variables[1]),
                    ByRef(VT_VARIANT, &variables[2])},
                   &ignored),
            S_OK);
  EXPECT_EQ(variables[0].vt, VT_UI1);
  EXPECT_EQ(variables[1].vt, VT_UI1);
  EXPECT_EQ(variables[1].bVal, 100);

  // A script's variable is no map: Iniciar is refused and the light stays.
  Var notAMap;
  EXPECT_EQ(Invoke(d, L"Iniciar", {I4(4), ByRef(VT_VARIANT, &notAMap), I4(16)}, &ignored), DISP_E_TYPEMISMATCH);
  Var count;
  ASSERT_EQ(Invoke(d, L"Count", {}, &count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  Var flag;
  // A property read needs DISPATCH_PROPERTYGET, and its name goes without the get_ of the C++
  // declaration.
  EXPECT_EQ(Invoke(d, L"NeedUpdateMap", {}, &flag, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(flag.vt, VT_UI1);
  EXPECT_EQ(Invoke(d, L"NoExiste", {}, &ignored), DISP_E_UNKNOWNNAME);
  d->Release();
}

TEST_F(Orvane3Com, TypeInformationAnswers) {
  IDispatch* d = Create<IDispatch>(CLSID_LucesManager, IID_IDispatch);
  ASSERT_NE(d, nullptr);
  UINT count = 0;
  EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualIID(attr->guid, IID_ILucesManager));
  // Copied out because attr must not be read after ReleaseTypeAttr.
  const UINT funcs = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  bool found = false;
  for (UINT i = 0; i < funcs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    if (f->memid == 15) {
      found = true;
      // The dispatch view of the dual interface: the out-retval is the call's value.
      EXPECT_EQ(f->cParams, 11);
      // Of the twelve C++ parameters, the last, rtn, becomes this return type, leaving eleven.
      EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_UI1);
      // The method's name comes first, then its eleven parameters, twelve in all; the thirteenth
      // slot would let a surplus name show. Index 9 is therefore the ninth parameter. GetNames
      // hands over the strings, so each is freed below.
      BSTR names[13] = {};
      UINT n = 0;
      ASSERT_EQ(info->GetNames(f->memid, names, 13, &n), S_OK);
      ASSERT_EQ(n, 12u);
      EXPECT_EQ(std::wstring(names[0]), L"Get_Light");
      EXPECT_EQ(std::wstring(names[9]), L"tipo");
      for (UINT k = 0; k < n; ++k) SysFreeString(names[k]);
      BSTR help = nullptr;
      ASSERT_EQ(info->GetDocumentation(f->memid, nullptr, &help, nullptr, nullptr), S_OK);
      EXPECT_EQ(std::wstring(help), L"método Get_Light");
      SysFreeString(help);
    }
    info->ReleaseFuncDesc(f);
  }
  EXPECT_TRUE(found);
  info->Release();
  d->Release();
}

}  // namespace
