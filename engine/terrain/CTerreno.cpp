#include "engine/terrain/CTerreno.h"

#include "engine/helpers/FirstNaN.h"
#include "engine/terrain/TerrenoKernels.h"

namespace orvane3 {
namespace {

// Element counts of the passes that count in 16 bits. Maps are documented to have at most 65535
// elements (Tamanio <= 255); on larger maps these passes cover only the first count mod 65536
// elements, as the client expects of them.
inline size_t Cuenta16(int32_t cuenta) { return static_cast<uint16_t>(cuenta); }

inline size_t Cuenta32(int32_t cuenta) { return cuenta > 0 ? static_cast<size_t>(cuenta) : 0; }

}  // namespace

HRESULT CTerreno::IniciarColores(uint8_t* IntensidadTerreno_, int32_t OriginalMapColor_,
                                 int32_t* OriginalColorArray_, int32_t* ResultColorArray_,
                                 int32_t* OriginalMapColorSombra_, uint8_t* Sombra_,
                                 int16_t* Alturas_, int32_t Tamanio_) {
  IntensidadTerreno = IntensidadTerreno_;
  OriginalMapColor = OriginalMapColor_;
  OriginalColorArray = OriginalColorArray_;
  ResultColorArray = ResultColorArray_;
  OriginalMapColorSombra = OriginalMapColorSombra_;
  Sombra = Sombra_;
  Alturas = Alturas_;
  Tamanio = Tamanio_;
  // A 32-bit product that wraps like the client's, without signed overflow.
  Elementos = static_cast<int32_t>(static_cast<uint32_t>(Tamanio_) * static_cast<uint32_t>(Tamanio_));
  return S_OK;
}

HRESULT CTerreno::Recalcular(uint8_t R, uint8_t G, uint8_t B) {
  const size_t n = Cuenta32(Elementos);
  if (n == 0) return S_OK;
  // Element k takes the intensity of element k + 1; the client's array has one byte more.
  terreno::Elegidos().Mezclar(reinterpret_cast<uint8_t*>(ResultColorArray),
                              reinterpret_cast<const uint8_t*>(OriginalMapColorSombra),
                              IntensidadTerreno + 1, n, R, G, B, false);
  return S_OK;
}

HRESULT CTerreno::Refresh(uint8_t R, uint8_t G, uint8_t B) {
  const size_t n = Cuenta32(Elementos);
  if (n == 0) return S_OK;
  terreno::Elegidos().Mezclar(reinterpret_cast<uint8_t*>(ResultColorArray),
                              reinterpret_cast<const uint8_t*>(OriginalMapColorSombra),
                              IntensidadTerreno, n, R, G, B, true);
  return S_OK;
}

HRESULT CTerreno::CalcularSombrasMapa(intptr_t Sunpos, intptr_t nData) {
  if (Elementos < 3) return S_OK;
  const size_t n = Cuenta16(Elementos - 2);
  if (n == 0) return S_OK;
  // Read only when there is something to shade: a map of size 0 may come with no sun at all.
  const qvVECTOR sol = terreno::Normalizar(*reinterpret_cast<const qvVECTOR*>(Sunpos));
  terreno::Elegidos().Sombras(Sombra, reinterpret_cast<const qvVECTOR*>(nData), n, sol);
  return S_OK;
}

HRESULT CTerreno::SombrearMapa() {
  const size_t n = Cuenta16(Elementos);
  if (n == 0) return S_OK;
  terreno::Elegidos().Oscurecer(reinterpret_cast<uint8_t*>(ResultColorArray), Sombra, Alturas, n);
  return S_OK;
}

HRESULT CTerreno::SombrearMapaHQ() {
  const size_t n = Cuenta16(Elementos);
  if (n == 0) return S_OK;
  terreno::Elegidos().Oscurecer(reinterpret_cast<uint8_t*>(ResultColorArray), Sombra, nullptr, n);
  return S_OK;
}

HRESULT CTerreno::CalcularNormales(intptr_t nData, intptr_t hData) {
  const size_t n = Cuenta32(Elementos);
  if (n == 0) return S_OK;
  terreno::Elegidos().Normales(reinterpret_cast<qvVECTOR*>(nData),
                               reinterpret_cast<const AUDT*>(hData), n);
  return S_OK;
}

HRESULT CTerreno::SuavizarNormales(intptr_t nData) {
  // The row length is the map's own: a fixed one would step outside smaller maps.
  if (Tamanio < 3) return S_OK;
  qvVECTOR* n = reinterpret_cast<qvVECTOR*>(nData);
  const size_t t = static_cast<size_t>(Tamanio);
  // Each step reads its left neighbour as already smoothed and the row below as not yet, so the
  // order (row after row, left to right) is part of the result.
  for (size_t fila = 0; fila + 2 < t; ++fila) {
    for (size_t columna = 1; columna + 1 < t; ++columna) {
      const size_t j = fila * t + columna;
      qvVECTOR& v = n[j];
      const qvVECTOR& izq = n[j - 1];
      const qvVECTOR& abajoIzq = n[j + t - 1];
      const qvVECTOR& abajo = n[j + t];
      // Neighbours can hold NaNs of other signs and payloads: the first one written comes out.
      v.x = 0.25f * FirstNaNPlus(FirstNaNPlus(FirstNaNPlus(v.x, izq.x), abajoIzq.x), abajo.x);
      v.y = 0.25f * FirstNaNPlus(FirstNaNPlus(FirstNaNPlus(v.y, izq.y), abajoIzq.y), abajo.y);
      v.z = 0.25f * FirstNaNPlus(FirstNaNPlus(FirstNaNPlus(v.z, izq.z), abajoIzq.z), abajo.z);
    }
  }
  return S_OK;
}

}  // namespace orvane3
