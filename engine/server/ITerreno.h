// The terrain object's dual interface: IDispatch's slots, then the methods in the order of their
// dispatch identifiers 1 ... 8. Declared as the type library declares it (engine/server/Orvane3.idl):
// `long` is int32_t, and the address-valued `long`s (Sunpos, nData, hData) are pointer-sized.
// Every method returns S_OK; behaviour as CTerreno (engine/terrain/CTerreno.h).
#pragma once

#include <cstdint>

#include "platform/com/OAIdl.h"

namespace orvane3 {

struct ITerreno : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE IniciarColores(uint8_t* IntensidadTerreno, int32_t OriginalMapColor,
                                                   int32_t* OriginalColorArray, int32_t* ResultColorArray,
                                                   int32_t* OriginalMapColorSombra, uint8_t* Sombra,
                                                   int16_t* Alturas, int32_t Tamanio) = 0;
  virtual HRESULT STDMETHODCALLTYPE Recalcular(uint8_t R, uint8_t G, uint8_t B) = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh(uint8_t R, uint8_t G, uint8_t B) = 0;
  virtual HRESULT STDMETHODCALLTYPE CalcularSombrasMapa(intptr_t Sunpos, intptr_t nData) = 0;
  virtual HRESULT STDMETHODCALLTYPE SombrearMapa() = 0;
  virtual HRESULT STDMETHODCALLTYPE SombrearMapaHQ() = 0;
  virtual HRESULT STDMETHODCALLTYPE CalcularNormales(intptr_t nData, intptr_t hData) = 0;
  virtual HRESULT STDMETHODCALLTYPE SuavizarNormales(intptr_t nData) = 0;

 protected:
  ~ITerreno() = default;
};

}  // namespace orvane3
