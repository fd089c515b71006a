// Late-bound calls of every method of both interfaces give what the same calls through the method
// table give; names resolve to the published dispatch identifiers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "testing/Orvane3TestLibrary.h"

namespace orvane3 {
namespace {

using testing::Address;
using testing::Call;
using testing::IdOf;
using testing::Library;
using testing::Ref;
using testing::V;
using testing::Variable;

// Turns a published name into lower-case UTF-16 for the lookup. The cast to unsigned char is
// needed because tolower is undefined for negative values. One byte becomes one char16_t, which is
// right for ASCII names such as those used here.
std::u16string Lower(const char* name) {
  std::u16string out;
  for (; *name; ++name) out += static_cast<char16_t>(std::tolower(static_cast<unsigned char>(*name)));
  return out;
}

// The position in each list is the expected identifier less one: "Refresh" at index 2 must resolve
// to 3, and "NeedUpdateMap" at index 9 to 10. A new name therefore goes in at the place of its
// number. The names are looked up in lower case, so the test also shows that case does not matter.
TEST(Orvane3Dispatch, NamesResolveToThePublishedIdentifiers) {
  const char* const terreno[] = {"IniciarColores",   "Recalcular",     "Refresh",
                                 "CalcularSombrasMapa", "SombrearMapa", "SombrearMapaHQ",
                                 "CalcularNormales", "SuavizarNormales"};
  const char* const luces[] = {"Iniciar",    "Crear",         "Move",          "MovePixel",
                               "Find",       "Remove_All",    "Count",         "Quitar",
                               "Actualizar", "NeedUpdateMap", "NeedUpdateLights", "MapUpdated",
                               "LightsUpdated", "Get_Color",  "Get_Light",     "PreProcesar",
                               "Iterador_Iniciar", "Iterar",  "Check",         "SetFraccionDia",
                               "Get_Light_Ext"};
  Library lib;
  auto* t = lib.Create<IDispatch>(CLSID_Terreno, IID_IDispatch);
  auto* l = lib.Create<IDispatch>(CLSID_LucesManager, IID_IDispatch);
  ASSERT_TRUE(t && l);
  for (size_t i = 0; i < std::size(terreno); ++i) {
    EXPECT_EQ(IdOf(t, Lower(terreno[i])), static_cast<DISPID>(i + 1)) << terreno[i];
  }
  for (size_t i = 0; i < std::size(luces); ++i) {
    EXPECT_EQ(IdOf(l, Lower(luces[i])), static_cast<DISPID>(i + 1)) << luces[i];
  }
  // Crear belongs to the other interface, so the terrain object must not know it. The next line
  // asks for a property by its C++ getter name, which is not published.
  EXPECT_EQ(IdOf(t, u"Crear"), DISPID_UNKNOWN);
  EXPECT_EQ(IdOf(l, u"get_NeedUpdateMap"), DISPID_UNKNOWN);
  // The pointers are raw and counted by hand, and they are given back while the library object is
  // still in scope.
  t->Release();
  l->Release();
}

// The type library's source declares the members that the library serves, and binds its module
// declarations to entries that the library exports (but the two it has no entry for).
TEST(Orvane3Dispatch, TheTypeLibrarySourceMatchesTheLibrary) {
  // Read from the source tree and not from the built library. If the file cannot be opened the
  // text stays empty, and the search for the second interface below stops the test.
  std::ifstream in(VALDORIA_SOURCE_DIR "/engine/server/Orvane3.idl");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string idl = buffer.str();
  Library lib;
  auto* t = lib.Create<IDispatch>(CLSID_Terreno, IID_IDispatch);
  auto* l = lib.Create<IDispatch>(CLSID_LucesManager, IID_IDispatch);
  ASSERT_TRUE(t && l);
  // Splits the text in two: members found before this position are looked up on the terrain
  // object, those after it on the light manager. This relies on ITerreno being declared first.
  const size_t second = idl.find("interface ILucesManager");
  ASSERT_NE(second, std::string::npos);
  // Captures the number and the method name of a declaration like [id(3), ...] HRESULT Move(.
  // Further attributes may follow the id as long as they contain no closing bracket.
  const std::regex member(R"re(\[id\((\d+)\)[^\]]*\]\s*HRESULT (\w+)\()re");
  int members = 0;
  // The iterator refers to the characters of idl and does not copy them, so the string has to
  // outlive the loop.
  for (std::sregex_iterator it(idl.begin(), idl.end(), member), end; it != end; ++it, ++members) {
    IDispatch* object = static_cast<size_t>(it->position()) < second ? t : l;
    std::string name = (*it)[2];
    EXPECT_EQ(IdOf(object, std::u16string(name.begin(), name.end())), std::stoi((*it)[1])) << name;
  }
  // Guards the loop: a pattern that matched nothing would otherwise pass without one comparison. A
  // member added to either interface has to be counted here too.
  EXPECT_EQ(members, 8 + 21);
  // The raw string needs its own delimiter because the pattern contains a closing parenthesis
  // followed by a quote, which would end a plain raw string.
  const std::regex entry(R"re(\[entry\("(\w+)"\)\])re");
  int entries = 0;
  for (std::sregex_iterator it(idl.begin(), idl.end(), entry), end; it != end; ++it, ++entries) {
    std::string name = (*it)[1];
    // These two are expected to have no symbol. The comparison works both ways, so the test also
    // fails if the library starts to export one of them.
    bool missing = name == "CLerp" || name == "CalcularNormal";
    EXPECT_EQ(lib.Symbol(name.c_str()) == nullptr, missing) << name;
  }
  EXPECT_EQ(entries, 11 + 14 + 16);
  t->Release();
  l->Release();
}

// Each refused call is checked for its own error code, and the light count at the end shows that
// none of the refused creations got through.
TEST(Orvane3Dispatch, CallsThatDoNotFitAreRefusedWithoutCallingAnything) {
  Library lib;
  auto* l = lib.Create<ILucesManager>(CLSID_LucesManager, IID_ILucesManager);
  ASSERT_NE(l, nullptr);
  std::vector<int32_t> colours(4, 0);
  // A map of 2 by 2, hence the four colours.
  ASSERT_EQ(l->Iniciar(2, colours.data(), 2), S_OK);
  VARIANT r{};
  EXPECT_EQ(Call(l, 99, {}), DISP_E_MEMBERNOTFOUND);
  // Quitar takes exactly one argument, so none and two are both refused.
  EXPECT_EQ(Call(l, 8, {}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(l, 8, {V(1), V(2)}), DISP_E_BADPARAMCOUNT);
  // Ten arguments are the right number for Crear, but the last one, 300, does not fit the byte
  // bFin, whose limit is 255. The value is refused and not cut down to 44.
  EXPECT_EQ(Call(l, 2, {V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}),
                        V(uint8_t{1}), V(uint8_t{1}), V(int16_t{0}), V(uint8_t{0}), V(300)},
                 &r),
            DISP_E_OVERFLOW);
  // The same call with a null address as bFin, which converts to 0.
  EXPECT_EQ(Call(l, 2, {V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}), V(uint8_t{1}),
                        V(uint8_t{1}), V(uint8_t{1}), V(int16_t{0}), V(uint8_t{0}), Address(nullptr)},
                 &r),
            S_OK);  // an address-sized integer that fits is still a number
  // Starts at -1 so that a count that was never written cannot pass for a real one.
  int32_t n = -1;
  ASSERT_EQ(l->Count(&n), S_OK);
  EXPECT_EQ(n, 1);  // only the call that fitted made a light
  // Get_Color writes single bytes, and these references are to a four-byte integer. Numbers passed
  // by value are converted when they fit, but a reference must be of the declared kind.
  int32_t wrong = 0;
  EXPECT_EQ(Call(l, 14, {V(1), Ref(&wrong), Ref(&wrong), Ref(&wrong)}), DISP_E_TYPEMISMATCH);
  // Identifier 10 exists only as a property read, so a write to it is answered as if there were no
  // such member.
  EXPECT_EQ(Call(l, 10, {}, &r, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
  l->Release();
}

// A script passes its variables as VT_BYREF|VT_VARIANT: out-values arrive in them as their declared
// kinds; a map pointer must still be the caller's memory.
TEST(Orvane3Dispatch, ScriptVariablesReceiveOutValuesButAreNoMap) {
  Library lib;
  auto* l = lib.Create<ILucesManager>(CLSID_LucesManager, IID_ILucesManager);
  ASSERT_NE(l, nullptr);
  std::vector<int32_t> colours(16 * 16, 0);
  ASSERT_EQ(l->Iniciar(4, colours.data(), 16), S_OK);
  int32_t id = 0;
  ASSERT_EQ(l->Crear(5, 6, 200, 100, 50, 3, 255, 1, 0, 24, &id), S_OK);
  // An id of 0 would mean that no light was made, and the reads below would then test nothing.
  ASSERT_NE(id, 0);

  // The other two variables start empty. After the call all three must be VT_UI1: the out-value
  // replaces the variable's kind as well as its content, whatever it held before.
  VARIANT rgb[3] = {};
  rgb[1].vt = VT_I2;  // a variable that held something else before
  ASSERT_EQ(Call(l, 14, {V(id), Variable(&rgb[0]), Variable(&rgb[1]), Variable(&rgb[2])}), S_OK);
  const uint8_t expected[3] = {200, 100, 50};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rgb[k].vt, VT_UI1);
    EXPECT_EQ(rgb[k].bVal, expected[k]);
  }

  // One variable for each out-parameter of Get_Light_Ext. With the id in front that makes thirteen
  // arguments, and rtn arrives separately as the call's result.
  VARIANT out[12] = {}, rtn{};
  std::vector<VARIANT> args{V(id)};
  // Each argument points into out, a fixed array, so the addresses stay good while args grows.
  for (VARIANT& v : out) args.push_back(Variable(&v));
  ASSERT_EQ(Call(l, 21, args, &rtn), S_OK);
  EXPECT_EQ(rtn.vt, VT_UI1);
  // The same light is read again through the method table, and these values serve as the expected
  // ones.
  uint8_t b[10] = {}, r = 0;
  int16_t tipo = 0, px = 0, py = 0;
  ASSERT_EQ(l->Get_Light_Ext(id, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &tipo, &b[7], &b[8],
                             &px, &py, &r),
            S_OK);
  EXPECT_EQ(rtn.bVal, r);
  // For each position in out, the slot of b that holds the same value. Position 7 is tipo, a
  // 16-bit value with its own variable, so it is marked -1, and the later bytes move down by one:
  // out[8], bInicio, is compared with b[7].
  const int bytes[] = {0, 1, 2, 3, 4, 5, 6, -1, 7, 8};
  for (int k = 0; k < 10; ++k) {
    if (bytes[k] < 0) continue;
    EXPECT_EQ(out[k].vt, VT_UI1) << k;
    EXPECT_EQ(out[k].bVal, b[bytes[k]]) << k;
  }
  EXPECT_EQ(out[7].vt, VT_I2);
  EXPECT_EQ(out[7].iVal, tipo);
  EXPECT_EQ(out[10].vt, VT_I2);
  EXPECT_EQ(out[10].iVal, px);
  EXPECT_EQ(out[11].vt, VT_I2);
  EXPECT_EQ(out[11].iVal, py);

  // Iniciar needs the address of a whole colour array, and a script variable is not one. It is
  // refused whether the reference leads to a variable or is null.
  VARIANT map{};
  EXPECT_EQ(Call(l, 1, {V(4), Variable(&map), V(16)}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Call(l, 1, {V(4), Variable(nullptr), V(16)}), DISP_E_TYPEMISMATCH);
  int32_t n = 0;
  ASSERT_EQ(l->Count(&n), S_OK);
  EXPECT_EQ(n, 1);  // Iniciar was not called: the light is still there
  l->Release();
}

// A small map and its arrays, as the client owns them.
struct Terrain {
  // 5 by 5 gives 25 elements. The constructor derives every value from the element's index, so two
  // instances start out equal and can be compared after separate runs.
  static constexpr int32_t kTamanio = 5;
  static constexpr int kElems = kTamanio * kTamanio;
  // intensidad has one element more than the map, number 25, which is set apart from the loop in
  // the constructor.
  std::vector<uint8_t> intensidad, sombra;
  std::vector<int32_t> original, resultado, base;
  std::vector<int16_t> alturas;
  // Three floats for each element; the next array has five.
  std::vector<float> normales;  // qvVECTOR per element
  std::vector<float> esquinas;  // AUDT per element
  float sol[3] = {3.0f, 1.0f, -4.0f};

  Terrain()
      : intensidad(kElems + 1), sombra(kElems), original(kElems), resultado(kElems), base(kElems),
        alturas(kElems), normales(3 * kElems), esquinas(5 * kElems) {
    for (int k = 0; k < kElems; ++k) {
      // Wraps modulo 256: element 7 gives 259, stored as 3.
      intensidad[k] = static_cast<uint8_t>(k * 37);
      // The top bit is set in every element, so the values are negative as int32_t. The three
      // lower bytes do not carry into each other: at k = 24 they are 0x48, 0x78 and 0xA8.
      base[k] = static_cast<int32_t>(0x80000000u | (k * 0x030507u));
      resultado[k] = static_cast<int32_t>(0xAA000000u);
      // Heights run through -1, 0 and 1, so negative ones are covered.
      alturas[k] = static_cast<int16_t>(k % 3 - 1);
      // The first four floats lie between 0 and 4; for k = 1 and c = 2 the value is 13 % 5 = 3.
      // The fifth is a constant far outside that range.
      for (int c = 0; c < 4; ++c) esquinas[5 * k + c] = static_cast<float>((k * 7 + c * 3) % 5);
      esquinas[5 * k + 4] = 99.0f;
    }
    intensidad[kElems] = 200;
  }
};

// Two objects run the same sequence on equal data, one through the method table and one by
// identifier. The order matters: IniciarColores hands over the arrays that the calls without
// pointers work on later, and the normals are computed and smoothed before the shadows use them.
// The vectors must therefore not be resized until both objects are released.
TEST(Orvane3Dispatch, TerrenoLateBoundGivesTheEarlyBoundResults) {
  Library lib;
  auto* early = lib.Create<ITerreno>(CLSID_Terreno, IID_ITerreno);
  auto* late = lib.Create<IDispatch>(CLSID_Terreno, IID_IDispatch);
  ASSERT_TRUE(early && late);
  Terrain a, b;

  ASSERT_EQ(early->IniciarColores(a.intensidad.data(), 7, a.original.data(), a.resultado.data(),
                                  a.base.data(), a.sombra.data(), a.alturas.data(), a.kTamanio), S_OK);
  early->CalcularNormales(reinterpret_cast<intptr_t>(a.normales.data()),
                          reinterpret_cast<intptr_t>(a.esquinas.data()));
  early->SuavizarNormales(reinterpret_cast<intptr_t>(a.normales.data()));
  early->CalcularSombrasMapa(reinterpret_cast<intptr_t>(a.sol), reinterpret_cast<intptr_t>(a.normales.data()));
  early->Recalcular(250, 128, 3);
  early->SombrearMapa();
  // A copy, because Refresh and SombrearMapaHQ go on to change the same array. The late-bound run
  // is compared with it at the same point of the sequence.
  std::vector<int32_t> after_recalcular = a.resultado;
  early->Refresh(10, 20, 30);
  early->SombrearMapaHQ();

  // The arrays go as typed references, since the method declares typed pointers. The normals,
  // corners and sun position below go as plain addresses, since those parameters are pointer-sized
  // integers.
  ASSERT_EQ(Call(late, 1, {Ref(b.intensidad.data()), V(7), Ref(b.original.data()), Ref(b.resultado.data()),
                           Ref(b.base.data()), Ref(b.sombra.data()), Ref(b.alturas.data()), V(b.kTamanio)}),
            S_OK);
  ASSERT_EQ(Call(late, 7, {Address(b.normales.data()), Address(b.esquinas.data())}), S_OK);
  ASSERT_EQ(Call(late, 8, {Address(b.normales.data())}), S_OK);
  ASSERT_EQ(Call(late, 4, {Address(b.sol), Address(b.normales.data())}), S_OK);
  // The three colour parts come as a byte, a 32-bit and a 16-bit integer. All fit a byte, so the
  // call must accept them and give the same result.
  ASSERT_EQ(Call(late, 2, {V(uint8_t{250}), V(128), V(int16_t{3})}), S_OK);
  ASSERT_EQ(Call(late, 5, {}), S_OK);
  EXPECT_EQ(b.resultado, after_recalcular);
  ASSERT_EQ(Call(late, 3, {V(uint8_t{10}), V(uint8_t{20}), V(uint8_t{30})}), S_OK);
  ASSERT_EQ(Call(late, 6, {}), S_OK);

  // Floats are compared exactly, without a tolerance, because both runs must do the same
  // arithmetic on the same input.
  EXPECT_EQ(b.normales, a.normales);
  EXPECT_EQ(b.sombra, a.sombra);
  EXPECT_EQ(b.resultado, a.resultado);
  // Shows that the last two calls changed the picture; without that, the final comparison would
  // say no more than the earlier one.
  EXPECT_NE(a.resultado, after_recalcular);
  early->Release();
  late->Release();
}

// Every method of the light manager, once early-bound and once late-bound, each on a fresh load
// of the library (light creation draws on the library's one generator). Returns every out-value
// and result in order, then the colour array.
std::vector<int64_t> RunLights(bool late_bound) {
  // Early and late calls must add entries of the same number and shape, since the two traces are
  // compared position by position. The helpers below see to that, and the sequence is written only
  // once.
  Library lib;
  std::vector<int64_t> trace;
  auto* early = lib.Create<ILucesManager>(CLSID_LucesManager, IID_ILucesManager);
  // The empty trace is caught by the caller's check of the size.
  if (early == nullptr) return trace;
  // The same object seen through its base interface, with no reference added, so one Release at
  // the end is enough.
  IDispatch* late = early;
  constexpr int32_t kTamanio = 12;
  std::vector<int32_t> colours(kTamanio * kTamanio, 0x10203040);
  // Adds the kind and then the value. A result that is neither a byte nor a 32-bit integer is
  // entered as -999, so a return value that never arrived shows up.
  auto result = [&](const VARIANT& r) {
    trace.push_back(r.vt);
    trace.push_back(r.vt == VT_UI1 ? r.bVal : r.vt == VT_I4 ? r.lVal : -999);
  };
  // Adds three entries: the HRESULT, the kind and the id. The early-bound branch wraps its id in a
  // VARIANT to give the same shape.
  auto crear = [&](uint8_t x, uint8_t y, int16_t tipo, uint8_t inicio, uint8_t fin) {
    if (late_bound) {
      VARIANT r{};
      trace.push_back(Call(late, 2, {V(x), V(y), V(uint8_t{200}), V(uint8_t{100}), V(uint8_t{50}),
                                     V(uint8_t{3}), V(uint8_t{40}), V(tipo), V(inicio), V(fin)}, &r));
      result(r);
    } else {
      int32_t id = -5;
      trace.push_back(early->Crear(x, y, 200, 100, 50, 3, 40, tipo, inicio, fin, &id));
      VARIANT r{};
      r.vt = VT_I4;
      r.lVal = id;
      result(r);
    }
  };
  // For calls with a return value, again three entries. Identifiers 10 and 11 are properties and
  // have to be invoked as property reads.
  auto retval = [&](DISPID id, std::vector<VARIANT> args, auto early_call) {
    VARIANT r{};
    if (late_bound) {
      trace.push_back(Call(late, id, std::move(args), &r,
                           id == 10 || id == 11 ? DISPATCH_PROPERTYGET : DISPATCH_METHOD));
    } else {
      trace.push_back(early_call(r));
    }
    result(r);
  };
  // For calls without a return value, one entry. Only the branch that is asked for runs, so each
  // step acts on the lights once.
  auto plain = [&](DISPID id, std::vector<VARIANT> args, auto early_call) {
    trace.push_back(late_bound ? Call(late, id, std::move(args)) : early_call());
  };
  auto u8 = [](VARIANT& r, uint8_t v) { r.vt = VT_UI1, r.bVal = v; };
  auto i4 = [](VARIANT& r, int32_t v) { r.vt = VT_I4, r.lVal = v; };

  plain(1, {V(4), Ref(colours.data()), V(kTamanio)}, [&] { return early->Iniciar(4, colours.data(), kTamanio); });
  plain(20, {V(uint8_t{100})}, [&] { return early->SetFraccionDia(100); });
  crear(3, 4, 0, 0, 0);
  crear(6, 6, 8, 0, 0);    // animated
  crear(9, 2, 17, 50, 200);  // square, brillo, with a window
  crear(0, 2, 0, 0, 0);    // off the map: 0
  retval(7, {}, [&](VARIANT& r) { int32_t v; HRESULT h = early->Count(&v); i4(r, v); return h; });
  retval(5, {V(2)}, [&](VARIANT& r) { int32_t v; HRESULT h = early->Find(2, &v); i4(r, v); return h; });
  plain(3, {V(1), V(uint8_t{5}), V(uint8_t{7}), V(int16_t{-3}), V(int16_t{9})},
        [&] { return early->Move(1, 5, 7, -3, 9); });
  plain(4, {V(3), V(int16_t{100}), V(int16_t{-1})}, [&] { return early->MovePixel(3, 100, -1); });
  // Asked here after the moves, and again once LightsUpdated has been called, so both states of
  // the flag enter the trace.
  retval(11, {}, [&](VARIANT& r) { uint8_t v; HRESULT h = early->get_NeedUpdateLights(&v); u8(r, v); return h; });
  plain(16, {V(33.5f)}, [&] { return early->PreProcesar(33.5f); });
  plain(16, {V(250.0f)}, [&] { return early->PreProcesar(250.0f); });
  plain(9, {}, [&] { return early->Actualizar(); });
  plain(13, {}, [&] { return early->LightsUpdated(); });
  plain(12, {}, [&] { return early->MapUpdated(); });
  retval(10, {}, [&](VARIANT& r) { uint8_t v; HRESULT h = early->get_NeedUpdateMap(&v); u8(r, v); return h; });
  retval(11, {}, [&](VARIANT& r) { uint8_t v; HRESULT h = early->get_NeedUpdateLights(&v); u8(r, v); return h; });
  for (int32_t id : {2, 4}) {
    // The variables start with known values and are logged after the call, so an output left alone
    // is seen as well as one written.
    uint8_t R = 1, G = 2, B = 3;
    plain(14, {V(id), Ref(&R), Ref(&G), Ref(&B)}, [&] { return early->Get_Color(id, &R, &G, &B); });
    trace.insert(trace.end(), {R, G, B});
    uint8_t mx = 9, my = 9, lr = 9, lg = 9, lb = 9, radio = 9, brillo = 9, ini = 9, fin = 9;
    int16_t tipo = 9, px = 9, py = 9;
    retval(15, {V(id), Ref(&mx), Ref(&my), Ref(&lr), Ref(&lg), Ref(&lb), Ref(&radio), Ref(&brillo),
                Ref(&tipo), Ref(&ini), Ref(&fin)},
           [&](VARIANT& r) {
             uint8_t rtn;
             HRESULT h = early->Get_Light(id, &mx, &my, &lr, &lg, &lb, &radio, &brillo, &tipo, &ini, &fin, &rtn);
             u8(r, rtn);
             return h;
           });
    trace.insert(trace.end(), {mx, my, lr, lg, lb, radio, brillo, tipo, ini, fin});
    // Asks for light 3 in both rounds and reuses the variables of Get_Light, whose values are
    // already in the trace.
    retval(21, {V(3), Ref(&mx), Ref(&my), Ref(&lr), Ref(&lg), Ref(&lb), Ref(&radio), Ref(&brillo),
                Ref(&tipo), Ref(&ini), Ref(&fin), Ref(&px), Ref(&py)},
           [&](VARIANT& r) {
             uint8_t rtn;
             HRESULT h = early->Get_Light_Ext(3, &mx, &my, &lr, &lg, &lb, &radio, &brillo, &tipo, &ini,
                                              &fin, &px, &py, &rtn);
             u8(r, rtn);
             return h;
           });
    trace.insert(trace.end(), {mx, my, tipo, px, py});
  }
  plain(8, {V(2)}, [&] { return early->Quitar(2); });
  // Asked just after Quitar(2), so the trace holds an answer for the light that was removed.
  for (int32_t id : {1, 2, 7}) {
    retval(19, {V(id)}, [&](VARIANT& r) { uint8_t v; HRESULT h = early->Check(id, &v); u8(r, v); return h; });
  }
  plain(17, {}, [&] { return early->Iterador_Iniciar(); });
  // As many steps as lights were made, although one has just been taken away.
  for (int i = 0; i < 3; ++i) {
    retval(18, {}, [&](VARIANT& r) { int32_t v; HRESULT h = early->Iterar(&v); i4(r, v); return h; });
  }
  plain(6, {}, [&] { return early->Remove_All(); });
  retval(7, {}, [&](VARIANT& r) { int32_t v; HRESULT h = early->Count(&v); i4(r, v); return h; });
  early->Release();
  // The painted colours are the caller's memory, so they can be read after the object is gone.
  trace.insert(trace.end(), colours.begin(), colours.end());
  return trace;
}

TEST(Orvane3Dispatch, LucesManagerLateBoundGivesTheEarlyBoundResults) {
  std::vector<int64_t> early = RunLights(false);
  std::vector<int64_t> late = RunLights(true);
  // The 144 colours of the 12 by 12 map are added in any complete run, so a longer trace proves
  // that the calls were logged too.
  ASSERT_GT(early.size(), 144u);
  EXPECT_EQ(late, early);
  // The run did something: three lights were made and painted.
  EXPECT_EQ(early[15], VT_I4);  // Count's result after the four Crear calls
  // Position 16 follows from the steps before it: Iniciar and SetFraccionDia add one entry each,
  // the four Crear calls three each, which fills 0 to 13. Count then adds its HRESULT at 14, its
  // kind at 15 and its value here.
  EXPECT_EQ(early[16], 3);
}

}  // namespace
}  // namespace orvane3
