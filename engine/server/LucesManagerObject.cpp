/*
 * Publishes one light manager to late-bound and early-bound callers alike. The tables pair each
 * dispatch identifier with a name, a parameter list and a thunk on the interface method. A call by
 * identifier goes through its thunk to the virtual method, so it ends in the same override that a
 * caller of the method table reaches. Every override hands its arguments unchanged to luces_ and
 * returns its HRESULT as it comes, so ranges, ids and failures are decided there and not here. A
 * change of signature has to be made in the interface, the override and the parameter table
 * together.
 */
#include "engine/server/LucesManagerObject.h"

#include "engine/server/COrvane3Module.h"
#include "engine/server/Orvane3Ids.h"

namespace orvane3 {
namespace {

using platform::kThunk;
// Short names for the flags that give each parameter its direction in the tables below.
constexpr uint16_t kIn = platform::kParamIn;
constexpr uint16_t kOut = platform::kParamOut;
// A return value carries the out flag as well. A late-bound caller does not pass it as an argument
// but receives it as the result of the call: Crear lists eleven parameters and is invoked with
// ten.
constexpr uint16_t kRetval = platform::kParamOut | platform::kParamRetval;

// Puntero is marked as input although it is a pointer, because the caller supplies the address of
// its own array. A script variable is refused in this position with DISP_E_TYPEMISMATCH.
constexpr platform::ParamDescription kIniciar[] = {{"Cantidad", kIn}, {"Puntero", kIn}, {"Tamanio", kIn}};
// Entries follow the parameter order of the method's signature, with the return value last; the
// other tables do the same.
constexpr platform::ParamDescription kCrear[] = {
    {"map_x", kIn}, {"map_y", kIn},   {"R", kIn},       {"G", kIn},    {"B", kIn},         {"rango", kIn},
    {"brillo", kIn}, {"tipo", kIn},   {"bInicio", kIn}, {"bFin", kIn}, {"id_luz", kRetval}};
constexpr platform::ParamDescription kMove[] = {
    {"id_luz", kIn}, {"map_x", kIn}, {"map_y", kIn}, {"off_x", kIn}, {"off_y", kIn}};
// The first parameter is published as index, the name that Find's return value bears, and not as
// id_luz as in Move.
constexpr platform::ParamDescription kMovePixel[] = {{"index", kIn}, {"x", kIn}, {"y", kIn}};
constexpr platform::ParamDescription kFind[] = {{"id_luz", kIn}, {"index", kRetval}};
// Shared by Count and Iterar, which both return a single int32_t published under the name R.
constexpr platform::ParamDescription kRetvalR[] = {{"R", kRetval}};
constexpr platform::ParamDescription kId[] = {{"id_luz", kIn}};
// Shared by the two properties, whose getters have the same shape.
constexpr platform::ParamDescription kPVal[] = {{"pVal", kRetval}};
// The three colour parts are plain out-parameters with no return value, so a late-bound caller
// passes all four arguments and gets the colour in its own variables.
constexpr platform::ParamDescription kGetColor[] = {{"id_luz", kIn}, {"R", kOut}, {"G", kOut}, {"B", kOut}};
constexpr platform::ParamDescription kGetLight[] = {
    {"id_luz", kIn}, {"map_x", kOut}, {"map_y", kOut}, {"R", kOut},      {"G", kOut},    {"B", kOut},
    {"radio", kOut}, {"brillo", kOut}, {"tipo", kOut}, {"bInicio", kOut}, {"bFin", kOut}, {"rtn", kRetval}};
constexpr platform::ParamDescription kPreProcesar[] = {{"DeltaTimeMS", kIn}};
constexpr platform::ParamDescription kCheck[] = {{"id_luz", kIn}, {"R", kRetval}};
constexpr platform::ParamDescription kFraccion[] = {{"fraccionDiaActual", kIn}};
// The list of Get_Light with the two pixel positions put in before rtn. A late-bound call passes
// thirteen arguments, and rtn comes back as the result.
constexpr platform::ParamDescription kGetLightExt[] = {
    {"id_luz", kIn},      {"map_x", kOut},       {"map_y", kOut},       {"R", kOut},
    {"G", kOut},          {"B", kOut},           {"radio", kOut},       {"brillo", kOut},
    {"tipo", kOut},       {"bInicio", kOut},     {"bFin", kOut},        {"pixel_pos_x", kOut},
    {"pixel_pos_y", kOut}, {"rtn", kRetval}};

using I = ILucesManager;
// The identifiers 1 to 21 are what compiled clients call by and must agree with the type library's
// source; a new member takes a new number and leaves these alone. The two properties are listed
// without the get_ of their C++ getters, so a lookup of "get_NeedUpdateMap" finds nothing. They
// are also the only entries marked as property reads, and a property write to identifier 10 is
// answered with DISP_E_MEMBERNOTFOUND. An empty parameter list stands for a method without
// arguments.
const platform::MemberDescription kMembers[] = {
    {1, "Iniciar", INVOKE_FUNC, kIniciar, "método Iniciar", kThunk<&I::Iniciar>},
    {2, "Crear", INVOKE_FUNC, kCrear,
     "Crea una luz y devuelve el identificador de la misma. En caso de no ser posible crear la luz "
     "devuelve 0.",
     kThunk<&I::Crear>},
    {3, "Move", INVOKE_FUNC, kMove, "método Move", kThunk<&I::Move>},
    {4, "MovePixel", INVOKE_FUNC, kMovePixel, "método MovePixel", kThunk<&I::MovePixel>},
    {5, "Find", INVOKE_FUNC, kFind, "método Find", kThunk<&I::Find>},
    {6, "Remove_All", INVOKE_FUNC, {}, "método Remove_All", kThunk<&I::Remove_All>},
    {7, "Count", INVOKE_FUNC, kRetvalR, "método Count", kThunk<&I::Count>},
    {8, "Quitar", INVOKE_FUNC, kId, "método Quitar", kThunk<&I::Quitar>},
    {9, "Actualizar", INVOKE_FUNC, {}, "método Actualizar", kThunk<&I::Actualizar>},
    {10, "NeedUpdateMap", INVOKE_PROPERTYGET, kPVal, "propiedad NeedUpdateMap",
     kThunk<&I::get_NeedUpdateMap>},
    {11, "NeedUpdateLights", INVOKE_PROPERTYGET, kPVal, "propiedad NeedUpdateLights",
     kThunk<&I::get_NeedUpdateLights>},
    {12, "MapUpdated", INVOKE_FUNC, {}, "método MapUpdated", kThunk<&I::MapUpdated>},
    {13, "LightsUpdated", INVOKE_FUNC, {}, "método LightsUpdated", kThunk<&I::LightsUpdated>},
    {14, "Get_Color", INVOKE_FUNC, kGetColor, "método Get_Color", kThunk<&I::Get_Color>},
    {15, "Get_Light", INVOKE_FUNC, kGetLight, "método Get_Light", kThunk<&I::Get_Light>},
    {16, "PreProcesar", INVOKE_FUNC, kPreProcesar, "método PreProcesar", kThunk<&I::PreProcesar>},
    {17, "Iterador_Iniciar", INVOKE_FUNC, {}, "método Iterador_Iniciar", kThunk<&I::Iterador_Iniciar>},
    {18, "Iterar", INVOKE_FUNC, kRetvalR, "método Iterar", kThunk<&I::Iterar>},
    {19, "Check", INVOKE_FUNC, kCheck, "método Check", kThunk<&I::Check>},
    {20, "SetFraccionDia", INVOKE_FUNC, kFraccion, "método SetFraccionDia", kThunk<&I::SetFraccionDia>},
    {21, "Get_Light_Ext", INVOKE_FUNC, kGetLightExt, "método Get_Light_Ext", kThunk<&I::Get_Light_Ext>},
};

// Has static lifetime, as have the tables it refers to, so references handed out below stay valid
// while the library is loaded.
const platform::InterfaceDescription kDescription{&IID_ILucesManager, "ILucesManager",
                                                  "Interfaz ILucesManager", kMembers};

}  // namespace

const platform::InterfaceDescription& LucesManagerDescription() noexcept { return kDescription; }

// Passes this description to the module, and the module's HRESULT goes back unchanged.
// DispatchImpl receives this function as a template argument.
HRESULT LucesManagerTypeInfo(ITypeInfo** info) noexcept { return Module().TypeInfo(1, kDescription, info); }

// Gives the same pointer for all three identities, which keeps COM's rule that asking an object
// for IUnknown always yields one address.
HRESULT LucesManagerObject::InternalQueryInterface(REFIID riid, void** ppv) noexcept {
  // Tested first, since both outcomes below write through ppv.
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, IID_ILucesManager)) {
    *ppv = static_cast<ILucesManager*>(this);
    // The reference belongs to the caller, who has to release it.
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  // The out-pointer has been cleared before this return, so a caller that ignores the result holds
  // null and not an old value.
  return E_NOINTERFACE;
}

// The array stays the caller's memory: only its address is passed on.
HRESULT LucesManagerObject::Iniciar(int32_t Cantidad, int32_t* Puntero, int32_t Tamanio) {
  return luces_.Iniciar(Cantidad, Puntero, Tamanio);
}
// The new light's id travels through id_luz, while the HRESULT tells only how the call itself
// went. A light that could not be made is reported as id 0.
HRESULT LucesManagerObject::Crear(uint8_t map_x, uint8_t map_y, uint8_t R, uint8_t G, uint8_t B,
                                  uint8_t rango, uint8_t brillo, int16_t tipo, uint8_t bInicio,
                                  uint8_t bFin, int32_t* id_luz) {
  return luces_.Crear(map_x, map_y, R, G, B, rango, brillo, tipo, bInicio, bFin, id_luz);
}
HRESULT LucesManagerObject::Move(int32_t id_luz, uint8_t map_x, uint8_t map_y, int16_t off_x,
                                 int16_t off_y) {
  return luces_.Move(id_luz, map_x, map_y, off_x, off_y);
}
HRESULT LucesManagerObject::MovePixel(int32_t index, int16_t x, int16_t y) {
  return luces_.MovePixel(index, x, y);
}
HRESULT LucesManagerObject::Find(int32_t id_luz, int32_t* index) { return luces_.Find(id_luz, index); }
HRESULT LucesManagerObject::Remove_All() { return luces_.Remove_All(); }
HRESULT LucesManagerObject::Count(int32_t* R) { return luces_.Count(R); }
HRESULT LucesManagerObject::Quitar(int32_t id_luz) { return luces_.Quitar(id_luz); }
HRESULT LucesManagerObject::Actualizar() { return luces_.Actualizar(); }
// Reached late-bound as the property NeedUpdateMap, identifier 10, and not under this C++ name.
HRESULT LucesManagerObject::get_NeedUpdateMap(uint8_t* pVal) { return luces_.get_NeedUpdateMap(pVal); }
HRESULT LucesManagerObject::get_NeedUpdateLights(uint8_t* pVal) {
  return luces_.get_NeedUpdateLights(pVal);
}
HRESULT LucesManagerObject::MapUpdated() { return luces_.MapUpdated(); }
HRESULT LucesManagerObject::LightsUpdated() { return luces_.LightsUpdated(); }
HRESULT LucesManagerObject::Get_Color(int32_t id_luz, uint8_t* R, uint8_t* G, uint8_t* B) {
  return luces_.Get_Color(id_luz, R, G, B);
}
// Two results come back: the HRESULT of the call and the byte in rtn, which a late-bound caller
// sees as the return value.
HRESULT LucesManagerObject::Get_Light(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                      uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                      int16_t* tipo, uint8_t* bInicio, uint8_t* bFin, uint8_t* rtn) {
  return luces_.Get_Light(id_luz, map_x, map_y, R, G, B, radio, brillo, tipo, bInicio, bFin, rtn);
}
HRESULT LucesManagerObject::PreProcesar(float DeltaTimeMS) { return luces_.PreProcesar(DeltaTimeMS); }
HRESULT LucesManagerObject::Iterador_Iniciar() { return luces_.Iterador_Iniciar(); }
HRESULT LucesManagerObject::Iterar(int32_t* R) { return luces_.Iterar(R); }
HRESULT LucesManagerObject::Check(int32_t id_luz, uint8_t* R) { return luces_.Check(id_luz, R); }
HRESULT LucesManagerObject::SetFraccionDia(uint8_t fraccionDiaActual) {
  return luces_.SetFraccionDia(fraccionDiaActual);
}
HRESULT LucesManagerObject::Get_Light_Ext(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                          uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                          int16_t* tipo, uint8_t* bInicio, uint8_t* bFin,
                                          int16_t* pixel_pos_x, int16_t* pixel_pos_y, uint8_t* rtn) {
  return luces_.Get_Light_Ext(id_luz, map_x, map_y, R, G, B, radio, brillo, tipo, bInicio, bFin,
                              pixel_pos_x, pixel_pos_y, rtn);
}

}  // namespace orvane3
