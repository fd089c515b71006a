// The terrain object: recolours, shades and computes normals over the game client's tile map.
// Every array belongs to the client; the object only keeps the pointers handed to IniciarColores.
// The methods validate nothing and return S_OK in every case, so that the object layer can forward
// its calls here unchanged. Not copyable: two objects sharing one set of pointers is the client's
// business, not something a copy should make by accident.
#pragma once

#include <cstdint>

#include "platform/com/HResult.h"

namespace orvane3 {

class CTerreno {
 public:
  // A new object behaves as a map of size 0: every operation does nothing.
  CTerreno() = default;
  CTerreno(const CTerreno&) = delete;
  CTerreno& operator=(const CTerreno&) = delete;
  ~CTerreno() = default;

  // Stores the eight values in the fields of the same names and sets Elementos = Tamanio x Tamanio
  // (32-bit product). Reads and writes nothing in the arrays; a later call replaces all of it.
  // REQUIRES: the arrays stay alive and unmoved until the next call or the object's destruction;
  // they are 4-byte aligned (colours and shadow/height arrays as their element types need) and
  // the colour arrays do not partially overlap one another.
  HRESULT IniciarColores(uint8_t* IntensidadTerreno, int32_t OriginalMapColor,
                         int32_t* OriginalColorArray, int32_t* ResultColorArray,
                         int32_t* OriginalMapColorSombra, uint8_t* Sombra, int16_t* Alturas,
                         int32_t Tamanio);

  // Rebuilds blue, green and red of every displayed colour from its base colour, mixed with the
  // tint (R, G, B) by the intensity of the NEXT element: channel = (c*I + t*(255-I)) >> 8.
  // Alpha bytes are left as they are. Returns S_OK.
  // REQUIRES: IntensidadTerreno holds Elementos + 1 bytes, both colour arrays Elementos colours.
  HRESULT Recalcular(uint8_t R, uint8_t G, uint8_t B);

  // As Recalcular, with the intensity of the element itself, and every alpha byte set to 255.
  // REQUIRES: IntensidadTerreno holds Elementos bytes, both colour arrays Elementos colours.
  HRESULT Refresh(uint8_t R, uint8_t G, uint8_t B);

  // Turns the normals at nData (a qvVECTOR array) and the sun vector at Sunpos (one qvVECTOR)
  // into shadow bytes: Sombra[k] = trunc(127 x clamp(dot(n[k], normalised sun), 0, 2)) for
  // k < Elementos - 2 (counted in 16 bits); the last two shadow bytes are not written.
  // Returns S_OK. REQUIRES: nData holds Elementos - 2 normals; both addresses are valid.
  HRESULT CalcularSombrasMapa(intptr_t Sunpos, intptr_t nData);

  // Darkens blue, green and red of each displayed colour whose height is above 0 by its shadow
  // byte: channel = (channel x (255 - Sombra[k])) >> 8, over the first Elementos mod 65536
  // elements. Alpha is not touched; each call darkens again. Returns S_OK.
  HRESULT SombrearMapa();

  // As SombrearMapa, without the height test.
  HRESULT SombrearMapaHQ();

  // Writes one unit-or-shorter normal per element into nData (qvVECTOR array) from the four
  // corner heights hs[0..3] of each AUDT record at hData (h is never read). Returns S_OK.
  // REQUIRES: both arrays hold Elementos records and do not overlap.
  HRESULT CalcularNormales(intptr_t nData, intptr_t hData);

  // Smooths the normals at nData in place: for rows 0 .. Tamanio-3 and columns 1 .. Tamanio-2, in
  // row order, n[j] = 0.25 x (n[j] + n[j-1] + n[j+Tamanio-1] + n[j+Tamanio]); nothing for maps
  // smaller than 3 x 3. Returns S_OK. REQUIRES: nData holds Elementos normals.
  HRESULT SuavizarNormales(intptr_t nData);

 private:
  // Fields in the order of the object's published layout.
  uint8_t* IntensidadTerreno = nullptr;
  int32_t OriginalMapColor = 0;
  int32_t* OriginalColorArray = nullptr;
  int32_t* ResultColorArray = nullptr;
  int32_t* OriginalMapColorSombra = nullptr;
  uint8_t* Sombra = nullptr;
  int16_t* Alturas = nullptr;
  int32_t Tamanio = 0;
  int32_t Elementos = 0;
};

}  // namespace orvane3
