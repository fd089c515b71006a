// The object of class LucesManager: ILucesManager (dual) forwarding every method to a
// CLucesManager. Late-bound calls are served by the interface's description below. Made only
// through CComObject or CComAggObject (engine/server/ComObject.h), which supply its IUnknown.
#pragma once

#include "engine/server/ILucesManager.h"
#include "engine/lights/CLucesManager.h"
#include "platform/com/Automation.h"
#include "platform/com/DispatchImpl.h"

namespace orvane3 {

// The names, dispatch identifiers and parameters of ILucesManager.
const platform::InterfaceDescription& LucesManagerDescription() noexcept;

// ILucesManager's type description, kept by the module.
HRESULT LucesManagerTypeInfo(ITypeInfo** info) noexcept;

class LucesManagerObject : public platform::DispatchImpl<ILucesManager, &LucesManagerTypeInfo> {
 public:
  // IUnknown, IDispatch and ILucesManager give the one interface pointer, counted; anything else
  // E_NOINTERFACE with *ppv null. E_POINTER for a null ppv.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) noexcept;

  HRESULT STDMETHODCALLTYPE Iniciar(int32_t Cantidad, int32_t* Puntero, int32_t Tamanio) override;
  HRESULT STDMETHODCALLTYPE Crear(uint8_t map_x, uint8_t map_y, uint8_t R, uint8_t G, uint8_t B,
                                  uint8_t rango, uint8_t brillo, int16_t tipo, uint8_t bInicio,
                                  uint8_t bFin, int32_t* id_luz) override;
  HRESULT STDMETHODCALLTYPE Move(int32_t id_luz, uint8_t map_x, uint8_t map_y, int16_t off_x,
                                 int16_t off_y) override;
  HRESULT STDMETHODCALLTYPE MovePixel(int32_t index, int16_t x, int16_t y) override;
  HRESULT STDMETHODCALLTYPE Find(int32_t id_luz, int32_t* index) override;
  HRESULT STDMETHODCALLTYPE Remove_All() override;
  HRESULT STDMETHODCALLTYPE Count(int32_t* R) override;
  HRESULT STDMETHODCALLTYPE Quitar(int32_t id_luz) override;
  HRESULT STDMETHODCALLTYPE Actualizar() override;
  HRESULT STDMETHODCALLTYPE get_NeedUpdateMap(uint8_t* pVal) override;
  HRESULT STDMETHODCALLTYPE get_NeedUpdateLights(uint8_t* pVal) override;
  HRESULT STDMETHODCALLTYPE MapUpdated() override;
  HRESULT STDMETHODCALLTYPE LightsUpdated() override;
  HRESULT STDMETHODCALLTYPE Get_Color(int32_t id_luz, uint8_t* R, uint8_t* G, uint8_t* B) override;
  HRESULT STDMETHODCALLTYPE Get_Light(int32_t id_luz, uint8_t* map_x, uint8_t* map_y, uint8_t* R,
                                      uint8_t* G, uint8_t* B, uint8_t* radio, uint8_t* brillo,
                                      int16_t* tipo, uint8_t* bInicio, uint8_t* bFin,
                                      uint8_t* rtn) override;
  HRESULT STDMETHODCALLTYPE PreProcesar(float DeltaTimeMS) override;
  HRESULT STDMETHODCALLTYPE Iterador_Iniciar() override;
  HRESULT STDMETHODCALLTYPE Iterar(int32_t* R) override;
  HRESULT STDMETHODCALLTYPE Check(int32_t id_luz, uint8_t* R) override;
  HRESULT STDMETHODCALLTYPE SetFraccionDia(uint8_t fraccionDiaActual) override;
  HRESULT STDMETHODCALLTYPE Get_Light_Ext(int32_t id_luz, uint8_t* map_x, uint8_t* map_y,
                                          uint8_t* R, uint8_t* G, uint8_t* B, uint8_t* radio,
                                          uint8_t* brillo, int16_t* tipo, uint8_t* bInicio,
                                          uint8_t* bFin, int16_t* pixel_pos_x,
                                          int16_t* pixel_pos_y, uint8_t* rtn) override;

  // After the interface's slots, as the class's layout has it.
  virtual ~LucesManagerObject() = default;

 private:
  CLucesManager luces_;
};

}  // namespace orvane3
