// The light manager: a table of dynamic coloured lights placed on the tiles of the client's map,
// painted into the client's colour array, with fade-in, flicker and time-of-day windows.
//
// Plain C++ with the methods of the published interface, in its order; a COM layer forwards to
// them. Every method returns S_OK; failures show only in out-values (a light id of 0, rtn 0).
// Light ids are slot index + 1; an id "names a light" when its slot holds one.
// Not thread-safe: a manager is called only from the thread that created it.
#pragma once

#include <cstdint>

#include "engine/lights/Luz.h"
#include "engine/lights/TablaLuces.h"
#include "platform/com/HResult.h"

namespace orvane3 {

class CLucesManager {
 public:
  // An empty table of 0 slots: every field 0, Ultimo -1; no operation but Iniciar finds a light.
  CLucesManager() = default;
  CLucesManager(const CLucesManager&) = delete;
  CLucesManager& operator=(const CLucesManager&) = delete;
  ~CLucesManager() = default;

  // Frees the previous table with its lights and makes `Cantidad` empty slots (0 slots when
  // `Cantidad` is negative or cannot be allocated); Ultimo = -1, NumLuces = 0, stores Puntero and
  // Tamanio, NeedUpdateLights = 1. Leaves fraccionDiaActual, NeedUpdateMap and Iterador. Paints
  // nothing.
  // REQUIRES: until the next Iniciar or the destruction, Puntero addresses Tamanio x Tamanio colours
  // (4 bytes each: blue, green, red, alpha) that stay alive and unmoved.
  HRESULT Iniciar(int32_t Cantidad, int32_t* Puntero, int32_t Tamanio) noexcept;

  // Creates a light on tile (map_x, map_y) in the lowest empty slot, gives it its start values,
  // paints it at once with the current time of day and raises NeedUpdateLights; *id_luz = its id.
  // *id_luz = 0 and nothing changes when the tile lies outside 1 ... Tamanio, the table is full or
  // the light cannot be allocated. Draws two numbers from the library's generator on success.
  // REQUIRES: id_luz not null.
  HRESULT Crear(uint8_t map_x, uint8_t map_y, uint8_t R, uint8_t G, uint8_t B, uint8_t rango,
                uint8_t brillo, int16_t tipo, uint8_t bInicio, uint8_t bFin, int32_t* id_luz) noexcept;

  // Puts the light on tile (map_x, map_y) with its centre off_x, off_y pixels from the tile's centre
  // (16-bit arithmetic); raises NeedUpdateLights. Nothing happens when the tile lies outside
  // 1 ... Tamanio or the id names no light. Does not repaint.
  HRESULT Move(int32_t id_luz, uint8_t map_x, uint8_t map_y, int16_t off_x, int16_t off_y) noexcept;

  // Puts the light's centre at pixel (x + 16, y - 16) and its tile at the low bytes of (x >> 5,
  // y >> 5), not compared with Tamanio; raises NeedUpdateLights. Nothing happens when `index` names
  // no light. Does not repaint.
  HRESULT MovePixel(int32_t index, int16_t x, int16_t y) noexcept;

  // *index = -1 for every id: there is no lookup.
  // REQUIRES: index not null.
  HRESULT Find(int32_t id_luz, int32_t* index) noexcept;

  // Frees every light; NumLuces = 0, Ultimo = -1, NeedUpdateLights = 1.
  HRESULT Remove_All() noexcept;

  // *R = the number of lights. REQUIRES: R not null.
  HRESULT Count(int32_t* R) noexcept;

  // Frees the light the id names, lowers NumLuces and raises NeedUpdateLights; Ultimo stays.
  // Nothing happens when the id names no light.
  HRESULT Quitar(int32_t id_luz) noexcept;

  // Paints every light of slots 0 ... Ultimo in slot order with the current time of day (a light
  // outside its window restarts its fade-in and paints nothing); then NeedUpdateLights = 0.
  HRESULT Actualizar() noexcept;

  // *pVal = NeedUpdateMap. REQUIRES: pVal not null.
  HRESULT get_NeedUpdateMap(uint8_t* pVal) noexcept;

  // *pVal = NeedUpdateLights. REQUIRES: pVal not null.
  HRESULT get_NeedUpdateLights(uint8_t* pVal) noexcept;

  // NeedUpdateMap = 0.
  HRESULT MapUpdated() noexcept;

  // NeedUpdateLights = 0.
  HRESULT LightsUpdated() noexcept;

  // The colour the light paints now (the flicker changes it). The outputs are left untouched when
  // the id names no light. REQUIRES: R, G, B not null.
  HRESULT Get_Color(int32_t id_luz, uint8_t* R, uint8_t* G, uint8_t* B) noexcept;

  // The light's present tile, the colour, range and brillo given to Crear, its tipo and window, and
  // *rtn = 1. When the id names no light: *rtn = 0 and the other outputs are left untouched.
  // REQUIRES: every pointer not null.
  HRESULT Get_Light(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R, uint8_t* G,
                    uint8_t* B, uint8_t* radio, uint8_t* brillo, int16_t* tipo, uint8_t* bInicio,
                    uint8_t* bFin, uint8_t* rtn) noexcept;

  // Advances the animation of every light of slots 0 ... Ultimo by DeltaTimeMS milliseconds;
  // raises NeedUpdateLights when an animated light exists (never clears it). Paints nothing.
  HRESULT PreProcesar(float DeltaTimeMS) noexcept;

  // Starts an enumeration at slot 0.
  HRESULT Iterador_Iniciar() noexcept;

  // *R = the id of the next light, or 0 at the first empty slot (later slots are not reached) and
  // ever after until Iterador_Iniciar. REQUIRES: R not null.
  HRESULT Iterar(int32_t* R) noexcept;

  // *R = 1 when the id names a light, else 0. REQUIRES: R not null.
  HRESULT Check(int32_t id_luz, uint8_t* R) noexcept;

  // Stores the time of day (0 ... 255) for the next painting; paints nothing, raises no flag.
  HRESULT SetFraccionDia(uint8_t fraccionDiaActual) noexcept;

  // As Get_Light, with the light's pixel position as well.
  // REQUIRES: every pointer not null.
  HRESULT Get_Light_Ext(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R, uint8_t* G,
                        uint8_t* B, uint8_t* radio, uint8_t* brillo, int16_t* tipo,
                        uint8_t* bInicio, uint8_t* bFin, int16_t* pixel_pos_x,
                        int16_t* pixel_pos_y, uint8_t* rtn) noexcept;

  // The light the id names, or null: a read-only view of its record for tests and tools.
  const Luz* LuzDe(int32_t id_luz) const noexcept { return Nombrada(id_luz); }

 private:
  Luz* Nombrada(int32_t id_luz) const noexcept;

  TablaLuces Luces;
  int32_t Ultimo = -1;  // highest slot index that scans visit
  int32_t NumLuces = 0;
  int32_t Cantidad = 0;
  uint8_t fraccionDiaActual = 0;
  int32_t* Puntero = nullptr;
  int32_t Tamanio = 0;
  uint8_t NeedUpdateLights = 0;
  uint8_t NeedUpdateMap = 0;
  int32_t Iterador = 0;  // next slot of the enumeration; -1 after it has ended
};

}  // namespace orvane3
