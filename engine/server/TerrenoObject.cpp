/*
 * Serves ITerreno along two paths that meet in the same methods. A direct call enters an override
 * below, which forwards to terreno_. A late-bound call is resolved through kMembers, from name to
 * identifier to thunk, and the thunk names the same interface method. DispatchImpl reaches that
 * table through TerrenoTypeInfo, its template argument.
 */
#include "engine/server/TerrenoObject.h"

#include "engine/server/COrvane3Module.h"
#include "engine/server/Orvane3Ids.h"

namespace orvane3 {
namespace {

using platform::kThunk;
using platform::kParamIn;
constexpr uint16_t kIn = kParamIn;

// Entries follow the order of the method's parameters; a swapped or missing one would describe a
// signature that the thunk's method does not have.
constexpr platform::ParamDescription kIniciarColores[] = {
    {"IntensidadTerreno", kIn}, {"OriginalMapColor", kIn}, {"OriginalColorArray", kIn},
    {"ResultColorArray", kIn},  {"OriginalMapColorSombra", kIn}, {"Sombra", kIn},
    {"Alturas", kIn},           {"Tamanio", kIn}};
constexpr platform::ParamDescription kRGB[] = {{"R", kIn}, {"G", kIn}, {"B", kIn}};
// nData comes second here but first in kNormales, as in the two methods' signatures.
constexpr platform::ParamDescription kSombras[] = {{"Sunpos", kIn}, {"nData", kIn}};
constexpr platform::ParamDescription kNormales[] = {{"nData", kIn}, {"hData", kIn}};
constexpr platform::ParamDescription kSuavizar[] = {{"nData", kIn}};

// The numbers are dispatch identifiers, which clients may store, so an existing one must keep its
// method; new members need new numbers. Each row's parameter list has to match the method in its
// thunk: kRGB serves two rows because Recalcular and Refresh take the same three bytes.
const platform::MemberDescription kMembers[] = {
    {1, "IniciarColores", INVOKE_FUNC, kIniciarColores, "método IniciarColores",
     kThunk<&ITerreno::IniciarColores>},
    {2, "Recalcular", INVOKE_FUNC, kRGB, "método Recalcular", kThunk<&ITerreno::Recalcular>},
    {3, "Refresh", INVOKE_FUNC, kRGB, "método Refresh", kThunk<&ITerreno::Refresh>},
    {4, "CalcularSombrasMapa", INVOKE_FUNC, kSombras, "método CalcularSombrasMapa",
     kThunk<&ITerreno::CalcularSombrasMapa>},
    {5, "SombrearMapa", INVOKE_FUNC, {}, "método SombrearMapa", kThunk<&ITerreno::SombrearMapa>},
    {6, "SombrearMapaHQ", INVOKE_FUNC, {}, "método SombrearMapaHQ", kThunk<&ITerreno::SombrearMapaHQ>},
    {7, "CalcularNormales", INVOKE_FUNC, kNormales, "método CalcularNormales",
     kThunk<&ITerreno::CalcularNormales>},
    {8, "SuavizarNormales", INVOKE_FUNC, kSuavizar, "método SuavizarNormales",
     kThunk<&ITerreno::SuavizarNormales>},
};

const platform::InterfaceDescription kDescription{&IID_ITerreno, "ITerreno", "Interfaz ITerreno",
                                                  kMembers};

}  // namespace

const platform::InterfaceDescription& TerrenoDescription() noexcept { return kDescription; }

// Slot 0 of the module's type descriptions belongs to this interface; the description is the
// module's, not the object's.
HRESULT TerrenoTypeInfo(ITypeInfo** info) noexcept { return Module().TypeInfo(0, kDescription, info); }

HRESULT TerrenoObject::InternalQueryInterface(REFIID riid, void** ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  // ITerreno derives from IDispatch and so from IUnknown, which lets one pointer answer all three.
  // The reference is added before returning because the caller owns it and must release it.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, IID_ITerreno)) {
    *ppv = static_cast<ITerreno*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Like the forwarders below, passes its arguments on unchanged and returns CTerreno's result as it
// is.
HRESULT TerrenoObject::IniciarColores(uint8_t* IntensidadTerreno, int32_t OriginalMapColor,
                                      int32_t* OriginalColorArray, int32_t* ResultColorArray,
                                      int32_t* OriginalMapColorSombra, uint8_t* Sombra,
                                      int16_t* Alturas, int32_t Tamanio) {
  return terreno_.IniciarColores(IntensidadTerreno, OriginalMapColor, OriginalColorArray,
                                 ResultColorArray, OriginalMapColorSombra, Sombra, Alturas, Tamanio);
}
HRESULT TerrenoObject::Recalcular(uint8_t R, uint8_t G, uint8_t B) { return terreno_.Recalcular(R, G, B); }
HRESULT TerrenoObject::Refresh(uint8_t R, uint8_t G, uint8_t B) { return terreno_.Refresh(R, G, B); }
// intptr_t is wide enough for a full address in 32-bit and 64-bit builds alike.
HRESULT TerrenoObject::CalcularSombrasMapa(intptr_t Sunpos, intptr_t nData) {
  return terreno_.CalcularSombrasMapa(Sunpos, nData);
}
HRESULT TerrenoObject::SombrearMapa() { return terreno_.SombrearMapa(); }
HRESULT TerrenoObject::SombrearMapaHQ() { return terreno_.SombrearMapaHQ(); }
HRESULT TerrenoObject::CalcularNormales(intptr_t nData, intptr_t hData) {
  return terreno_.CalcularNormales(nData, hData);
}
HRESULT TerrenoObject::SuavizarNormales(intptr_t nData) { return terreno_.SuavizarNormales(nData); }

}  // namespace orvane3
