// The object of class Terreno: ITerreno (dual) forwarding every method to a CTerreno. Late-bound
// calls are served by the interface's description below. Made only through CComObject or
// CComAggObject (engine/server/ComObject.h), which supply its IUnknown.
#pragma once

#include "engine/server/ITerreno.h"
#include "engine/terrain/CTerreno.h"
#include "platform/com/Automation.h"
#include "platform/com/DispatchImpl.h"

namespace orvane3 {

// The names, dispatch identifiers and parameters of ITerreno.
const platform::InterfaceDescription& TerrenoDescription() noexcept;

// ITerreno's type description, kept by the module.
HRESULT TerrenoTypeInfo(ITypeInfo** info) noexcept;

class TerrenoObject : public platform::DispatchImpl<ITerreno, &TerrenoTypeInfo> {
 public:
  // IUnknown, IDispatch and ITerreno give the one interface pointer, counted; anything else
  // E_NOINTERFACE with *ppv null. E_POINTER for a null ppv.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) noexcept;

  HRESULT STDMETHODCALLTYPE IniciarColores(uint8_t* IntensidadTerreno, int32_t OriginalMapColor,
                                           int32_t* OriginalColorArray, int32_t* ResultColorArray,
                                           int32_t* OriginalMapColorSombra, uint8_t* Sombra,
                                           int16_t* Alturas, int32_t Tamanio) override;
  HRESULT STDMETHODCALLTYPE Recalcular(uint8_t R, uint8_t G, uint8_t B) override;
  HRESULT STDMETHODCALLTYPE Refresh(uint8_t R, uint8_t G, uint8_t B) override;
  HRESULT STDMETHODCALLTYPE CalcularSombrasMapa(intptr_t Sunpos, intptr_t nData) override;
  HRESULT STDMETHODCALLTYPE SombrearMapa() override;
  HRESULT STDMETHODCALLTYPE SombrearMapaHQ() override;
  HRESULT STDMETHODCALLTYPE CalcularNormales(intptr_t nData, intptr_t hData) override;
  HRESULT STDMETHODCALLTYPE SuavizarNormales(intptr_t nData) override;

  // After the interface's slots, as the class's layout has it.
  virtual ~TerrenoObject() = default;

 private:
  CTerreno terreno_;
};

}  // namespace orvane3
