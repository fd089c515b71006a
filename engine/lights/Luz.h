// The light record: one per light of the light manager's table, fields in the manager's own order.
#pragma once

#include <cstdint>

namespace orvane3 {

// Bits of Luz::tipo that the painting and the animation read; other bits are kept and reported.
inline constexpr int16_t TIPO_BRILLO = 1;     // strength limited by `brillo`
inline constexpr int16_t TIPO_ANIMADA = 8;    // fades in, then flickers
inline constexpr int16_t TIPO_CUADRADA = 16;  // square of tiles, no distance falloff

struct Luz {
  int32_t* Puntero = nullptr;  // the manager's colour array when the light was created
  uint8_t Activa = 0;          // 1 from creation on
  int16_t pixel_pos_x = 0;     // pixel position of the centre
  int16_t pixel_pos_y = 0;
  int16_t RadioPixel = 0;  // rango x 32
  float Angulo = 0.0f;     // flicker phase, radians
  float Progreso = 0.0f;   // fade-in progress, 0 ... 1 (or a little above)
  uint8_t R = 0, G = 0, B = 0;              // colour painted now
  uint8_t RBase = 0, GBase = 0, BBase = 0;  // reference colour of the flicker
  uint8_t bInicio = 0, bFin = 0;            // time-of-day window; either end 0: always lit
  int32_t id_luz = 0;
  uint8_t map_x = 0, map_y = 0;  // tile position
  uint8_t brillo = 0;            // in force now
  uint8_t BrilloBase = 0;
  uint8_t rango = 0;  // range in tiles in force now
  uint8_t RangoBase = 0;
  int16_t tipo = 0;
  int32_t Tamanio = 0;  // the manager's map side when the light was created
  uint8_t BrilloInicial = 0, RangoInicial = 0;
  uint8_t RInicial = 0, GInicial = 0, BInicial = 0;
};

}  // namespace orvane3
