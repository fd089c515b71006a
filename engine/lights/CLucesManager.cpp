/*
 * Keeps the lights in a table of slots and turns each call of the interface into changes of one
 * slot or a scan over slots 0 to Ultimo. Iniciar must come first, since it supplies the slots, the
 * colour array and the map side that Crear copies into each light. In a frame, PreProcesar
 * advances the animated lights and Actualizar paints them, with NeedUpdateLights telling the
 * client that a repaint is due. Methods that take an id mostly go through Nombrada and do nothing
 * when it yields null.
 */
#include "engine/lights/CLucesManager.h"

#include <memory>
#include <new>

#include "engine/lights/AnimarLuz.h"
#include "engine/lights/PintarLuz.h"

namespace orvane3 {
namespace {

// A Tamanio of 0 admits no tile, so a manager that was not started refuses every light here. On
// sides above 255 the byte coordinates reach only the first 255 columns and rows.
bool DentroDelMapa(uint8_t map_x, uint8_t map_y, int32_t Tamanio) {
  return map_x >= 1 && map_x <= Tamanio && map_y >= 1 && map_y <= Tamanio;
}

// 16-bit arithmetic of the pixel positions: the sum wraps as it does in a 16-bit register.
int16_t Corto(int32_t v) { return static_cast<int16_t>(v); }

// Reports the Inicial values because dimming, fade-in and flicker overwrite the present ones; the
// tile is the present one. It writes through every pointer, so callers must have found the light
// first.
void CopiarLuz(const Luz& luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R, uint8_t* G, uint8_t* B,
               uint8_t* radio, uint8_t* brillo, int16_t* tipo, uint8_t* bInicio, uint8_t* bFin) {
  *map_x = luz.map_x;
  *map_y = luz.map_y;
  *R = luz.RInicial;
  *G = luz.GInicial;
  *B = luz.BInicial;
  *radio = luz.RangoInicial;
  *brillo = luz.BrilloInicial;
  *tipo = luz.tipo;
  *bInicio = luz.bInicio;
  *bFin = luz.bFin;
}

}  // namespace

// An id out of range, an empty slot and a light with Activa 0 all yield null, so callers need a
// single test.
Luz* CLucesManager::Nombrada(int32_t id_luz) const noexcept {
  // Compared before subtracting so that no id can overflow.
  if (id_luz < 1 || id_luz > Cantidad) return nullptr;
  Luz* luz = Luces[id_luz - 1];
  return luz != nullptr && luz->Activa != 0 ? luz : nullptr;
}

HRESULT CLucesManager::Iniciar(int32_t Cantidad_, int32_t* Puntero_, int32_t Tamanio_) noexcept {
  Luces.Reservar(Cantidad_);
  // Takes the size the table really got, which is 0 after a failed or negative request. The bounds
  // checks below rely on Cantidad never exceeding the slots.
  Cantidad = Luces.Capacidad();
  Ultimo = -1;
  NumLuces = 0;
  Puntero = Puntero_;
  Tamanio = Tamanio_;
  NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::Crear(uint8_t map_x, uint8_t map_y, uint8_t R, uint8_t G, uint8_t B,
                             uint8_t rango, uint8_t brillo, int16_t tipo, uint8_t bInicio,
                             uint8_t bFin, int32_t* id_luz) noexcept {
  *id_luz = 0;
  // Every refusal happens before the table, the counters or the generator are touched, and id_luz
  // already holds 0.
  if (!DentroDelMapa(map_x, map_y, Tamanio) || NumLuces >= Cantidad) return S_OK;
  int32_t s = 0;
  while (s < Cantidad && Luces[s] != nullptr) ++s;
  if (s == Cantidad) return S_OK;

  std::unique_ptr<Luz> nueva;
  // The method is noexcept, so an escaping bad_alloc would end the process.
  try {
    nueva = std::make_unique<Luz>();
  } catch (const std::bad_alloc&) {
    return S_OK;
  }
  Luz& luz = *nueva;
  luz.Puntero = Puntero;
  luz.Tamanio = Tamanio;
  luz.Activa = 1;
  luz.id_luz = s + 1;
  luz.map_x = map_x;
  luz.map_y = map_y;
  luz.tipo = tipo;
  luz.bInicio = bInicio;
  luz.bFin = bFin;
  // The centre of the tile in pixels, with y one tile higher: tile (10, 10) gives 336 and 304.
  luz.pixel_pos_x = Corto(map_x * 32 + 16);
  luz.pixel_pos_y = Corto(map_y * 32 - 16);
  luz.rango = luz.RangoBase = luz.RangoInicial = rango;
  // At most 255 x 32 = 8160, so the radius fits in 16 bits.
  luz.RadioPixel = Corto(rango * 32);
  luz.brillo = luz.BrilloBase = luz.BrilloInicial = brillo;
  luz.R = luz.RBase = luz.RInicial = R;
  luz.G = luz.GBase = luz.GInicial = G;
  luz.B = luz.BBase = luz.BInicial = B;
  // Must follow the assignments above, because the start values are derived from the tipo, range,
  // brillo and colour.
  IniciarAnimacion(luz);

  // From here the table owns the light and nueva is empty, so the painting below reaches it
  // through its slot.
  Luces.Poner(s, std::move(nueva));
  ++NumLuces;
  // Refilling a hole leaves the bound alone: with Ultimo 2, a light put in slot 1 keeps it at 2.
  if (s > Ultimo) Ultimo = s;
  PintarLuz(*Luces[s], fraccionDiaActual);
  NeedUpdateLights = 1;
  *id_luz = s + 1;
  return S_OK;
}

HRESULT CLucesManager::Move(int32_t id_luz, uint8_t map_x, uint8_t map_y, int16_t off_x,
                            int16_t off_y) noexcept {
  Luz* luz = Nombrada(id_luz);
  if (luz == nullptr || !DentroDelMapa(map_x, map_y, Tamanio)) return S_OK;
  luz->map_x = map_x;
  luz->map_y = map_y;
  // The sum is formed in 32 bits and then cut: tile 10 with off_x 32767 gives 33103, stored as
  // -32433.
  luz->pixel_pos_x = Corto(map_x * 32 + off_x + 16);
  luz->pixel_pos_y = Corto(map_y * 32 + off_y - 16);
  NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::MovePixel(int32_t index, int16_t x, int16_t y) noexcept {
  Luz* luz = Nombrada(index);
  // Unlike Move there is no map check, so the tile may become 0 or lie beyond the map; AreaDe
  // clips the area to paint.
  if (luz == nullptr) return S_OK;
  // x >> 5 rounds towards minus infinity (arithmetic shift); the tile keeps its low byte.
  luz->map_x = static_cast<uint8_t>(x >> 5);
  luz->map_y = static_cast<uint8_t>(y >> 5);
  luz->pixel_pos_x = Corto(x + 16);
  luz->pixel_pos_y = Corto(y - 16);
  NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::Find(int32_t /*id_luz*/, int32_t* index) noexcept {
  *index = -1;
  return S_OK;
}

HRESULT CLucesManager::Remove_All() noexcept {
  // The slots themselves remain, so Cantidad keeps its value and new lights start again at id 1.
  Luces.VaciarTodas();
  NumLuces = 0;
  Ultimo = -1;
  NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::Count(int32_t* R) noexcept {
  *R = NumLuces;
  return S_OK;
}

HRESULT CLucesManager::Quitar(int32_t id_luz) noexcept {
  if (Nombrada(id_luz) == nullptr) return S_OK;
  // Ultimo may now point at an empty slot, which is why the scans test each slot for null.
  Luces.Vaciar(id_luz - 1);
  --NumLuces;
  NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::Actualizar() noexcept {
  // Slot order decides overlaps: where two lights touch the same tile, the later slot overwrites
  // the earlier.
  for (int32_t s = 0; s <= Ultimo; ++s) {
    Luz* luz = Luces[s];
    if (luz != nullptr && luz->Activa == 1) PintarLuz(*luz, fraccionDiaActual);
  }
  NeedUpdateLights = 0;
  return S_OK;
}

HRESULT CLucesManager::get_NeedUpdateMap(uint8_t* pVal) noexcept {
  *pVal = NeedUpdateMap;
  return S_OK;
}

HRESULT CLucesManager::get_NeedUpdateLights(uint8_t* pVal) noexcept {
  *pVal = NeedUpdateLights;
  return S_OK;
}

HRESULT CLucesManager::MapUpdated() noexcept {
  NeedUpdateMap = 0;
  return S_OK;
}

HRESULT CLucesManager::LightsUpdated() noexcept {
  NeedUpdateLights = 0;
  return S_OK;
}

HRESULT CLucesManager::Get_Color(int32_t id_luz, uint8_t* R, uint8_t* G, uint8_t* B) noexcept {
  const Luz* luz = Nombrada(id_luz);
  if (luz == nullptr) return S_OK;
  *R = luz->R;
  *G = luz->G;
  *B = luz->B;
  return S_OK;
}

HRESULT CLucesManager::Get_Light(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                 uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                 int16_t* tipo, uint8_t* bInicio, uint8_t* bFin,
                                 uint8_t* rtn) noexcept {
  const Luz* luz = Nombrada(id_luz);
  *rtn = 0;
  if (luz == nullptr) return S_OK;
  CopiarLuz(*luz, map_x, map_y, R, G, B, radio, brillo, tipo, bInicio, bFin);
  *rtn = 1;
  return S_OK;
}

HRESULT CLucesManager::PreProcesar(float DeltaTimeMS) noexcept {
  bool cambio = false;
  for (int32_t s = 0; s <= Ultimo; ++s) {
    Luz* luz = Luces[s];
    // AvanzarAnimacion has to run for every light. Testing cambio ahead of it would stop the scan
    // from animating any light after the first change.
    if (luz != nullptr && luz->Activa == 1 && AvanzarAnimacion(*luz, DeltaTimeMS)) cambio = true;
  }
  // Only raised here, since a Crear or Move before this step may already have asked for a repaint.
  if (cambio) NeedUpdateLights = 1;
  return S_OK;
}

HRESULT CLucesManager::Iterador_Iniciar() noexcept {
  Iterador = 0;
  return S_OK;
}

HRESULT CLucesManager::Iterar(int32_t* R) noexcept {
  const Luz* luz = nullptr;
  // Checked on each call because Remove_All or Iniciar can lower Ultimo while Iterador keeps its
  // old value. The -1 left by an ended enumeration fails the first test, so it stays ended.
  if (Iterador >= 0 && Iterador <= Ultimo && Iterador < Cantidad) luz = Luces[Iterador];
  if (luz == nullptr || luz->Activa == 0) {
    Iterador = -1;
    *R = 0;
    return S_OK;
  }
  *R = luz->id_luz;
  ++Iterador;
  return S_OK;
}

HRESULT CLucesManager::Check(int32_t id_luz, uint8_t* R) noexcept {
  // Reads the slot directly and passes on its Activa, which Crear sets to 1.
  Luz* luz = id_luz >= 1 && id_luz <= Cantidad ? Luces[id_luz - 1] : nullptr;
  *R = luz != nullptr ? luz->Activa : 0;
  return S_OK;
}

HRESULT CLucesManager::SetFraccionDia(uint8_t fraccionDiaActual_) noexcept {
  fraccionDiaActual = fraccionDiaActual_;
  return S_OK;
}

HRESULT CLucesManager::Get_Light_Ext(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                     uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                     int16_t* tipo, uint8_t* bInicio, uint8_t* bFin,
                                     int16_t* pixel_pos_x, int16_t* pixel_pos_y,
                                     uint8_t* rtn) noexcept {
  const Luz* luz = Nombrada(id_luz);
  *rtn = 0;
  if (luz == nullptr) return S_OK;
  CopiarLuz(*luz, map_x, map_y, R, G, B, radio, brillo, tipo, bInicio, bFin);
  *pixel_pos_x = luz->pixel_pos_x;
  *pixel_pos_y = luz->pixel_pos_y;
  *rtn = 1;
  return S_OK;
}

}  // namespace orvane3
