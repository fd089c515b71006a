/*
 * Paints lights on small square maps and checks the tile bytes that result. LuzEn builds a light
 * that points at a map's own tiles, a painting call changes those tiles in place, and Cambios
 * reduces the outcome to the rectangle of changed tiles. The parameterised suite holds the scalar
 * and vector forms to the same fixed numbers; the last two tests then compare the vector forms
 * with the scalar one, bit for bit, on maps with equal contents. A light reaches its map through
 * Puntero, so that must be redirected before the same light paints a second map.
 */
#include "engine/lights/PintarLuz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "testing/MapaDePrueba.h"

namespace orvane3 {
namespace {

// A light as Crear fills it, on tile (x, y) without offset, not animated.
Luz LuzEn(MapaDePrueba& mapa, uint8_t x, uint8_t y, uint8_t rango, int16_t tipo, uint8_t brillo = 0,
          uint8_t R = 255, uint8_t G = 255, uint8_t B = 255) {
  Luz luz;
  luz.Puntero = mapa.Colores();
  luz.Tamanio = mapa.Tamanio();
  luz.Activa = 1;
  luz.map_x = x;
  luz.map_y = y;
  // The centre in pixels: tile (10, 10) gives (336, 304). The worked example's bytes depend on
  // these offsets.
  luz.pixel_pos_x = static_cast<int16_t>(x * 32 + 16);
  luz.pixel_pos_y = static_cast<int16_t>(y * 32 - 16);
  luz.rango = luz.RangoBase = rango;
  luz.RadioPixel = static_cast<int16_t>(rango * 32);
  luz.brillo = luz.BrilloBase = brillo;
  luz.R = R;
  luz.G = G;
  luz.B = B;
  luz.tipo = tipo;
  return luz;
}

// Columns and rows whose tiles differ from `canal` in any byte.
struct Cambiado {
  // The starting values are an empty rectangle, so col1 == -1 after a scan means that no tile
  // changed.
  int32_t col0 = 1 << 30, col1 = -1, fila0 = 1 << 30, fila1 = -1;
};
Cambiado Cambios(MapaDePrueba& mapa, uint8_t canal) {
  Cambiado c;
  // For canal 100 this is 0xA5646464. A tile painted with exactly that value counts as unchanged,
  // so the light's colour must differ from the background.
  const uint32_t base = 0xA5000000u | canal * 0x010101u;
  for (int32_t f = 1; f <= mapa.Tamanio(); ++f) {
    for (int32_t col = 1; col <= mapa.Tamanio(); ++col) {
      if (mapa.Tile(col, f) == base) continue;
      c.col0 = std::min(c.col0, col);
      c.col1 = std::max(c.col1, col);
      c.fila0 = std::min(c.fila0, f);
      c.fila1 = std::max(c.fila1, f);
    }
  }
  return c;
}

// Every behaviour of the painting holds for each form; a form the processor lacks is skipped.
class PintarLuzModos : public ::testing::TestWithParam<FormaPintura> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so an unsupported instruction set is not
    // entered.
    if (!FormaDisponible(GetParam())) GTEST_SKIP() << "form not available on this processor";
  }
  static void Pintar(const Luz& luz) { PintarAreaCon(GetParam(), luz); }
};
INSTANTIATE_TEST_SUITE_P(Formas, PintarLuzModos,
                         ::testing::Values(FormaPintura::kEscalar, FormaPintura::kSse2, FormaPintura::kAvx2));

const FormaPintura kFormasVectoriales[] = {FormaPintura::kSse2, FormaPintura::kAvx2};

TEST_P(PintarLuzModos, WorkedExample) {
  struct Caso {
    int16_t tipo;
    uint8_t brillo;
    int32_t col;
    uint8_t esperado;
  } casos[] = {
      {0, 0, 10, 217}, {0, 0, 13, 123}, {0, 0, 14, 100},
      {TIPO_BRILLO, 100, 10, 171}, {TIPO_BRILLO, 100, 13, 114}, {TIPO_BRILLO, 100, 14, 100},
  };
  for (const Caso& c : casos) {
    MapaDePrueba mapa(20);
    // The bytes agree with an old-colour share of brillo + (255 - brillo) x distance / radius,
    // truncated, measured from pixel (col x 32, 320) to the centre (336, 304) with radius 96.
    // Column 10 is 22.6 away: share 60 gives (100 x 60 + 255 x 195) >> 8 = 217, and with brillo
    // 100 share 136 gives 171. Column 14 is over 112 away, past the radius, and keeps its 100.
    Pintar(LuzEn(mapa, 10, 10, 3, c.tipo, c.brillo));
    for (int b = 0; b < 3; ++b) EXPECT_EQ(mapa.Byte(c.col, 10, b), c.esperado) << c.tipo << " col " << c.col;
    EXPECT_EQ(mapa.Byte(c.col, 10, 3), 0xA5);
  }
}

TEST_P(PintarLuzModos, AreaIsTheBoundingSquareClippedToInnerTiles) {
  struct Caso {
    uint8_t x, y, rango;
    int32_t tamanio;
    // The square spans the light's tile plus and minus (rango + 1), then is cut to 2 .. tamanio -
    // 1. Light 19 with range 3 gives 15 .. 23, cut to 15 .. 19.
    Cambiado area;
  } casos[] = {
      {10, 10, 3, 20, {6, 14, 6, 14}},   // the worked example's area
      {2, 2, 5, 20, {2, 8, 2, 8}},       // clipped at row and column 2
      {19, 10, 3, 20, {15, 19, 6, 14}},  // clipped at Tamanio - 1
      {10, 10, 255, 20, {2, 19, 2, 19}},  // the whole inner map, never the outer ring
      {10, 10, 0, 20, {9, 11, 9, 11}},   // a range of 0 still fills its 3 x 3 square
  };
  for (const Caso& c : casos) {
    // The cast is needed because | promotes to int, and a braced list in a range-for must have a
    // single element type.
    for (int16_t tipo : {TIPO_CUADRADA, static_cast<int16_t>(TIPO_CUADRADA | TIPO_BRILLO)}) {
      MapaDePrueba mapa(c.tamanio);
      // Colour 1, 2, 3 is far from the background in both modes: blending with brillo 40 gives 16,
      // 17 and 18 instead of 100, so a painted tile cannot be missed.
      Pintar(LuzEn(mapa, c.x, c.y, c.rango, tipo, 40, 1, 2, 3));
      const Cambiado a = Cambios(mapa, 100);
      EXPECT_EQ(a.col0, c.area.col0);
      EXPECT_EQ(a.col1, c.area.col1);
      EXPECT_EQ(a.fila0, c.area.fila0);
      EXPECT_EQ(a.fila1, c.area.fila1);
      EXPECT_TRUE(mapa.GuardasIntactas());
    }
  }
}

TEST_P(PintarLuzModos, RadialStaysInsideTheClippedArea) {
  MapaDePrueba mapa(20);
  Pintar(LuzEn(mapa, 2, 2, 5, 0));
  const Cambiado a = Cambios(mapa, 100);
  EXPECT_EQ(a.col0, 2);
  EXPECT_EQ(a.fila0, 2);
  // Only an upper limit, since the circle need not reach the edge of its square, which ends at 2 +
  // 5 + 1 = 8.
  EXPECT_LE(a.col1, 8);
  EXPECT_LE(a.fila1, 8);
}

TEST_P(PintarLuzModos, SquareModesSetOrBlendEveryTileAndKeepAlpha) {
  MapaDePrueba mapa(20);
  Pintar(LuzEn(mapa, 10, 10, 2, TIPO_CUADRADA, 0, 200, 150, 50));
  // Columns 7 to 13 are the full width for range 2, so this also finds gaps that a bounding
  // rectangle would hide.
  for (int32_t col = 7; col <= 13; ++col) {
    EXPECT_EQ(mapa.Tile(col, 9), 0xA5C89632u) << col;  // alpha A5, red 200, green 150, blue 50
  }
  // Back to the known background; otherwise the blend would start from the colours just painted.
  mapa.Llenar(100);
  Pintar(LuzEn(mapa, 10, 10, 2, TIPO_CUADRADA | TIPO_BRILLO, 64, 200, 150, 50));
  // (100 x 64 + C x 191) >> 8 for C = 50, 150, 200
  EXPECT_EQ(mapa.Byte(12, 11, 0), (100 * 64 + 50 * 191) >> 8);
  // 35050 >> 8 = 136. The weights add up to 255 but the shift divides by 256, so results round
  // down: even 100 blended onto 100 would give 99.
  EXPECT_EQ(mapa.Byte(12, 11, 1), (100 * 64 + 150 * 191) >> 8);
  EXPECT_EQ(mapa.Byte(12, 11, 2), (100 * 64 + 200 * 191) >> 8);
  EXPECT_EQ(mapa.Byte(12, 11, 3), 0xA5);
}

TEST_P(PintarLuzModos, RadiusZeroPaintsNothingRadially) {
  for (int16_t tipo : {int16_t{0}, TIPO_BRILLO}) {
    MapaDePrueba mapa(20);
    // The radius in pixels is 0 here, which leaves no distance to divide by; square lights of
    // range 0 do paint, as the area test shows.
    Pintar(LuzEn(mapa, 10, 10, 0, tipo));
    EXPECT_EQ(Cambios(mapa, 100).col1, -1);
  }
}

TEST_P(PintarLuzModos, LightsOutsideTheInnerTilesTouchNothing) {
  // Tile bytes 255 (MovePixel to negative pixels) or a map too small to have inner tiles.
  struct Caso {
    uint8_t x, y;
    int32_t tamanio;
  } casos[] = {{255, 255, 20}, {255, 5, 20}, {1, 1, 2}, {1, 1, 1}};
  // Tile 255 with range 3 starts at 251, beyond the last inner tile 19; sizes 2 and 1 leave the
  // inner span 2 .. tamanio - 1 empty.
  for (const Caso& c : casos) {
    for (int16_t tipo : {int16_t{0}, TIPO_BRILLO, TIPO_CUADRADA}) {
      MapaDePrueba mapa(c.tamanio);
      Pintar(LuzEn(mapa, c.x, c.y, 3, tipo));
      EXPECT_EQ(Cambios(mapa, 100).col1, -1);
      EXPECT_TRUE(mapa.GuardasIntactas());
    }
  }
}

TEST(PintarLuz, TimeWindow) {
  struct Caso {
    uint8_t inicio, fin, f;
    bool encendida;
  } casos[] = {
      {200, 50, 220, true}, {200, 50, 10, true}, {200, 50, 100, false}, {200, 50, 50, false},
      {200, 50, 200, true}, {50, 200, 49, false}, {50, 200, 50, true},  {50, 200, 199, true},
      {50, 200, 200, false}, {0, 50, 100, true},  {200, 0, 100, true},  {0, 0, 7, true},
      {80, 80, 0, true},     {80, 80, 80, true},  {80, 80, 255, true},
  };
  // The start is included and the end excluded. A start above the end wraps past 255, so 200/50 is
  // lit for 200 .. 255 and 0 .. 49. Equal bounds, or a 0 in either one, mean lit at every value:
  // 200/0 is lit at 100.
  for (const Caso& c : casos) {
    Luz luz;
    luz.bInicio = c.inicio;
    luz.bFin = c.fin;
    EXPECT_EQ(LuzEncendida(luz, c.f), c.encendida) << int{c.inicio} << "/" << int{c.fin} << " at " << int{c.f};
  }
}

TEST(PintarLuz, UnlitLightRestartsItsFadeInAndPaintsNothing) {
  MapaDePrueba mapa(20);
  Luz luz = LuzEn(mapa, 10, 10, 3, TIPO_CUADRADA);
  luz.bInicio = 200;
  luz.bFin = 50;
  luz.Progreso = 0.7f;
  PintarLuz(luz, 100);
  EXPECT_EQ(luz.Progreso, 0.0f);
  EXPECT_EQ(Cambios(mapa, 100).col1, -1);
  // Set again because the unlit call cleared it; the lit call must leave it as it is.
  luz.Progreso = 0.7f;
  PintarLuz(luz, 220);
  EXPECT_EQ(luz.Progreso, 0.7f);
  EXPECT_EQ(mapa.Tile(10, 10), 0xA5FFFFFFu);
}

// Each vector form against the scalar one on random lights, maps and positions (moved lights,
// off-centre pixels, tile bytes past the map, every mode and range).
TEST(PintarLuz, VectorFormsAreBitExactWithScalarForm) {
  // The fixed seed makes a run repeatable with one build. Distributions and the order of argument
  // evaluation vary between toolchains, so the same round may hold another light elsewhere.
  std::mt19937 azar(20261218);
  auto entre = [&](int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(azar); };
  for (int vuelta = 0; vuelta < 8000; ++vuelta) {
    const int32_t tamanio = entre(1, 70);
    MapaDePrueba rapido(tamanio);
    for (int32_t i = 0; i < tamanio * tamanio; ++i) rapido.Colores()[i] = static_cast<int32_t>(azar());
    MapaDePrueba escalar(tamanio);
    std::memcpy(escalar.Colores(), rapido.Colores(), sizeof(int32_t) * tamanio * tamanio);
    const FormaPintura forma = kFormasVectoriales[vuelta % 2];
    // Leaves before the light's draws, so a processor without one form sees different lights in
    // later rounds too.
    if (!FormaDisponible(forma)) continue;

    Luz luz = LuzEn(rapido, static_cast<uint8_t>(entre(0, 255)), static_cast<uint8_t>(entre(0, 255)),
                    static_cast<uint8_t>(entre(0, 3) == 0 ? entre(0, 255) : entre(0, 12)),
                    static_cast<int16_t>(entre(0, 0xFFFF)), static_cast<uint8_t>(entre(0, 255)),
                    static_cast<uint8_t>(entre(0, 255)), static_cast<uint8_t>(entre(0, 255)),
                    static_cast<uint8_t>(entre(0, 255)));
    // Most tile bytes from 0 to 255 lie off a map of at most 70, so half of the rounds move the
    // light onto it. This must come before the pixel position, which is derived from the tile.
    if (entre(0, 1) == 0) {
      luz.map_x = static_cast<uint8_t>(entre(1, tamanio));
      luz.map_y = static_cast<uint8_t>(entre(1, tamanio));
    }
    luz.pixel_pos_x = static_cast<int16_t>(luz.map_x * 32 + entre(-40, 72));
    luz.pixel_pos_y = static_cast<int16_t>(luz.map_y * 32 + entre(-72, 40));
    if (entre(0, 20) == 0) luz.pixel_pos_x = static_cast<int16_t>(entre(-32768, 32767));
    if (entre(0, 8) == 0) luz.RadioPixel = static_cast<int16_t>(entre(0, 8160));  // radius apart from range

    PintarAreaCon(forma, luz);
    // Only the target changes; the scalar form gets the same light and a map with the same
    // starting contents.
    luz.Puntero = escalar.Colores();
    PintarAreaEscalar(luz);
    ASSERT_EQ(rapido.Copia(), escalar.Copia()) << "vuelta " << vuelta << " forma " << static_cast<int>(forma);
  }
}

// Every sub-tile position of the centre for small radii and several brillo values: the shares
// that fall on or next to an integer, where a shortcut would round differently, all occur here.
TEST(PintarLuz, VectorFormsAreBitExactForEveryCentreOffset) {
  for (FormaPintura forma : kFormasVectoriales) {
    if (!FormaDisponible(forma)) continue;
    for (int16_t tipo : {int16_t{0}, TIPO_BRILLO}) {
      for (uint8_t brillo : {0, 1, 100, 254, 255}) {
        if (tipo == 0 && brillo != 0) continue;
        for (uint8_t rango = 1; rango <= 6; ++rango) {
          // Both maps are kept through all 1024 offsets, so each painting after the first blends
          // over the previous results, and one comparison covers the pile.
          MapaDePrueba rapido(20), escalar(20);
          for (int32_t i = 0; i < 400; ++i) {
            // Gives the bytes varied starting values. The product exceeds 32 bits for the higher
            // tiles, hence the unsigned arithmetic, which wraps.
            rapido.Colores()[i] = escalar.Colores()[i] = static_cast<int32_t>(static_cast<uint32_t>(i) * 0x01030507u);
          }
          for (int ox = 0; ox < 32; ++ox) {
            for (int oy = 0; oy < 32; ++oy) {
              Luz luz = LuzEn(rapido, 10, 10, rango, tipo, brillo, 250, 3, 128);
              luz.pixel_pos_x = static_cast<int16_t>(10 * 32 + ox);
              luz.pixel_pos_y = static_cast<int16_t>(10 * 32 + oy);
              PintarAreaCon(forma, luz);
              luz.Puntero = escalar.Colores();
              PintarAreaEscalar(luz);
            }
          }
          ASSERT_EQ(rapido.Copia(), escalar.Copia()) << tipo << " " << int{brillo} << " " << int{rango};
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane3
