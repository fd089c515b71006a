// The light manager's dual interface: IDispatch's slots, then the methods in the order of their
// dispatch identifiers 1 ... 21 (each property get an ordinary method whose one parameter is its
// value). Declared as the type library declares it (engine/server/Orvane3.idl). Every method
// returns S_OK; behaviour as CLucesManager (engine/lights/CLucesManager.h).
#pragma once

#include <cstdint>

#include "platform/com/OAIdl.h"

namespace orvane3 {

// Clients that bind early call by table position, so inserting, removing or reordering a method
// shifts every later one under them. With three IUnknown and four IDispatch slots in front,
// Iniciar is slot 7 counting from 0 and Get_Light_Ext, identifier 21, is slot 27.
struct ILucesManager : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Iniciar(int32_t Cantidad, int32_t* Puntero, int32_t Tamanio) = 0;
  // Seven uint8_t arguments stand in a row, so swapped ones still compile, and a wider integer is
  // cut to its low byte: 256 arrives as 0.
  virtual HRESULT STDMETHODCALLTYPE Crear(uint8_t map_x, uint8_t map_y, uint8_t R, uint8_t G, uint8_t B,
                                          uint8_t rango, uint8_t brillo, int16_t tipo, uint8_t bInicio,
                                          uint8_t bFin, int32_t* id_luz) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(int32_t id_luz, uint8_t map_x, uint8_t map_y, int16_t off_x,
                                         int16_t off_y) = 0;
  // Takes an index where Move takes an id_luz; both are int32_t, so the compiler will not catch a
  // mix-up. Find takes an id_luz and gives an index.
  virtual HRESULT STDMETHODCALLTYPE MovePixel(int32_t index, int16_t x, int16_t y) = 0;
  virtual HRESULT STDMETHODCALLTYPE Find(int32_t id_luz, int32_t* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove_All() = 0;
  virtual HRESULT STDMETHODCALLTYPE Count(int32_t* R) = 0;
  virtual HRESULT STDMETHODCALLTYPE Quitar(int32_t id_luz) = 0;
  virtual HRESULT STDMETHODCALLTYPE Actualizar() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NeedUpdateMap(uint8_t* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NeedUpdateLights(uint8_t* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE MapUpdated() = 0;
  virtual HRESULT STDMETHODCALLTYPE LightsUpdated() = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_Color(int32_t id_luz, uint8_t* R, uint8_t* G, uint8_t* B) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_Light(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                              uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                              int16_t* tipo, uint8_t* bInicio, uint8_t* bFin,
                                              uint8_t* rtn) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreProcesar(float DeltaTimeMS) = 0;
  // Neither this nor Iterar takes a cursor, so the position is not the caller's to hold, and
  // nested loops over one object would disturb each other.
  virtual HRESULT STDMETHODCALLTYPE Iterador_Iniciar() = 0;
  virtual HRESULT STDMETHODCALLTYPE Iterar(int32_t* R) = 0;
  virtual HRESULT STDMETHODCALLTYPE Check(int32_t id_luz, uint8_t* R) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFraccionDia(uint8_t fraccionDiaActual) = 0;
  // Matches Get_Light up to bFin, but the twelfth argument is pixel_pos_x here and rtn there.
  virtual HRESULT STDMETHODCALLTYPE Get_Light_Ext(int32_t id_luz, uint8_t* map_x, uint8_t* map_y,
                                                  uint8_t* R, uint8_t* G, uint8_t* B, uint8_t* radio,
                                                  uint8_t* brillo, int16_t* tipo, uint8_t* bInicio,
                                                  uint8_t* bFin, int16_t* pixel_pos_x,
                                                  int16_t* pixel_pos_y, uint8_t* rtn) = 0;

 protected:
  // Protected, so an object cannot be deleted through this interface and goes away through
  // Release; not declared virtual, as that could add table entries.
  ~ILucesManager() = default;
};

}  // namespace orvane3
