/*
 * Checks the light manager through its public calls: which ids it hands out, what it reports back,
 * when it asks for a repaint and which bytes reach the map. The fixture owns a test map and a
 * manager that paints straight into that map's colours, so a test creates lights and then reads
 * either the record through LuzDe or the tiles. Outputs are filled with odd values such as -7 or 7
 * before a call, so that a call that writes nothing shows up. The repaint flag is already up after
 * Iniciar, so tests lower it with LightsUpdated before the step they measure.
 */
#include "engine/lights/CLucesManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "engine/helpers/Random.h"
#include "testing/MapaDePrueba.h"

namespace orvane3 {
namespace {

class CLucesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Iniciar(3, 20); }
  // The random generator is shared by the whole process, so a test that seeds it must not change
  // the draws of the next one.
  void TearDown() override { SeedRand(1); }

  // Replacing the map frees the old colour array while the manager may still point to it, so
  // nothing may paint until the second line has handed over the new one.
  void Iniciar(int32_t cantidad, int32_t tamanio) {
    mapa_ = std::make_unique<MapaDePrueba>(tamanio);
    EXPECT_EQ(luces_.Iniciar(cantidad, mapa_->Colores(), tamanio), S_OK);
  }

  // The defaults give a white radial light of range 1 with both window ends 0, which means lit at
  // any time of day. The brightness is fixed at 30.
  int32_t Crear(uint8_t x = 5, uint8_t y = 5, int16_t tipo = 0, uint8_t rango = 1, uint8_t R = 255,
                uint8_t G = 255, uint8_t B = 255, uint8_t inicio = 0, uint8_t fin = 0) {
    int32_t id = -7;
    EXPECT_EQ(luces_.Crear(x, y, R, G, B, rango, 30, tipo, inicio, fin, &id), S_OK);
    return id;
  }
  int32_t Count() {
    int32_t n = -7;
    luces_.Count(&n);
    return n;
  }
  uint8_t NeedUpdateLights() {
    uint8_t v = 7;
    luces_.get_NeedUpdateLights(&v);
    return v;
  }
  uint8_t Check(int32_t id) {
    uint8_t v = 7;
    luces_.Check(id, &v);
    return v;
  }
  // Makes exactly `llamadas` calls after a fresh start and keeps the zeros, so callers can also
  // see what Iterar yields once the enumeration has ended.
  std::vector<int32_t> Enumerar(int llamadas) {
    std::vector<int32_t> ids;
    luces_.Iterador_Iniciar();
    for (int i = 0; i < llamadas; ++i) {
      int32_t id = -7;
      luces_.Iterar(&id);
      ids.push_back(id);
    }
    return ids;
  }

  // Declared before the manager so that it is destroyed after it: the colour array outlives its
  // user.
  std::unique_ptr<MapaDePrueba> mapa_;
  CLucesManager luces_;
};

TEST(CLucesManagerNuevo, IsAnEmptyTableOfCapacityZero) {
  CLucesManager luces;
  int32_t n = -7, id = -7, indice = 0;
  uint8_t v = 7, r = 7;
  luces.Count(&n);
  EXPECT_EQ(n, 0);
  luces.get_NeedUpdateLights(&v);
  EXPECT_EQ(v, 0);
  luces.get_NeedUpdateMap(&v);
  EXPECT_EQ(v, 0);
  luces.Check(1, &r);
  EXPECT_EQ(r, 0);
  luces.Iterar(&id);
  EXPECT_EQ(id, 0);
  luces.Crear(1, 1, 1, 1, 1, 1, 1, 0, 0, 0, &id);
  EXPECT_EQ(id, 0);
  luces.Find(1, &indice);
  EXPECT_EQ(indice, -1);
  EXPECT_EQ(luces.Actualizar(), S_OK);
  EXPECT_EQ(luces.PreProcesar(16.0f), S_OK);
}

TEST_F(CLucesManagerTest, IdsRunFromOneAndAFullTableYieldsZero) {
  EXPECT_EQ(Crear(), 1);
  EXPECT_EQ(Crear(), 2);
  EXPECT_EQ(Crear(), 3);
  EXPECT_EQ(Crear(), 0);
  EXPECT_EQ(Count(), 3);
}

TEST_F(CLucesManagerTest, CrearOutsideTheMapChangesNothing) {
  const std::vector<uint32_t> antes = mapa_->Copia();
  luces_.LightsUpdated();
  SeedRand(99);
  // On a side of 20 the valid tiles are 1 to 20, so 0 and 21 test both edges on each axis.
  const uint8_t casos[][2] = {{0, 5}, {5, 0}, {21, 5}, {5, 21}, {255, 255}};
  for (const auto& c : casos) EXPECT_EQ(Crear(c[0], c[1], TIPO_CUADRADA), 0) << int{c[0]} << "," << int{c[1]};
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(NeedUpdateLights(), 0);
  EXPECT_EQ(mapa_->Copia(), antes);
  // Reading the expected draw uses it up, so the same seed is set again before Crear. The new
  // light's Progreso must be that first draw scaled to 0 ... 0.5; a draw of 32767 would give 0.5.
  SeedRand(99);
  const int32_t primero = Rand();
  SeedRand(99);
  EXPECT_EQ(Crear(20, 20), 1);  // the corner tile is in the map (and paints only inner tiles)
  EXPECT_EQ(luces_.LuzDe(1)->Progreso, static_cast<float>(primero / 32767.0 * 0.5));
}

TEST_F(CLucesManagerTest, RemovedIdsAreHandedOutAgain) {
  Crear();
  Crear();
  Crear();
  luces_.Quitar(2);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Check(2), 0);
  EXPECT_EQ(Crear(), 2);
  luces_.Remove_All();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Enumerar(1), std::vector<int32_t>{0});
  EXPECT_EQ(Crear(), 1);
}

TEST_F(CLucesManagerTest, EnumerationStopsAtTheFirstEmptySlot) {
  Crear();
  Crear();
  Crear();
  EXPECT_EQ(Enumerar(5), (std::vector<int32_t>{1, 2, 3, 0, 0}));
  luces_.Quitar(2);
  EXPECT_EQ(Enumerar(3), (std::vector<int32_t>{1, 0, 0}));
  // Once ended it stays ended even though slot 2 holds a light, until a new start.
  luces_.Quitar(1);
  // Slot 3 still holds a light, but a fresh start meets the empty slot 1 and ends there.
  EXPECT_EQ(Enumerar(1), std::vector<int32_t>{0});
}

TEST_F(CLucesManagerTest, IdsThatNameNoLightLeaveEverythingUntouched) {
  Crear(5, 5);
  Crear(6, 6);
  luces_.Quitar(2);
  luces_.LightsUpdated();
  // In turn: no id, a removed light, a slot never used, one past the capacity of 3, then negative
  // and extreme values.
  for (int32_t id : {0, 2, 3, 4, -1, INT32_MIN, INT32_MAX}) {
    uint8_t b[11] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    int16_t tipo = -5, px = -6, py = -7;
    luces_.Get_Light(id, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &tipo, &b[7], &b[8], &b[9]);
    EXPECT_EQ(b[9], 0) << id;
    // The call has written its 0 result here; the old value is put back so that the loop below can
    // expect 11 + i in the whole array.
    b[9] = 20;
    luces_.Get_Light_Ext(id, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &tipo, &b[7], &b[8], &px, &py,
                         &b[9]);
    EXPECT_EQ(b[9], 0) << id;
    b[9] = 20;
    luces_.Get_Color(id, &b[0], &b[1], &b[2]);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(b[i], 11 + i) << id;
    EXPECT_EQ(tipo, -5);
    EXPECT_EQ(px, -6);
    EXPECT_EQ(py, -7);
    EXPECT_EQ(Check(id), 0) << id;
    // Tile (7, 7) is inside the map, so only the id can make this call do nothing.
    luces_.Move(id, 7, 7, 0, 0);
    luces_.MovePixel(id, 100, 100);
    luces_.Quitar(id);
  }
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(NeedUpdateLights(), 0);
  EXPECT_EQ(luces_.LuzDe(1)->map_x, 5);
}

TEST_F(CLucesManagerTest, FindYieldsMinusOneForEveryId) {
  Crear();
  for (int32_t id : {1, 0, 5}) {
    int32_t indice = 7;
    luces_.Find(id, &indice);
    EXPECT_EQ(indice, -1);
  }
}

TEST_F(CLucesManagerTest, GetLightReportsWhatCrearWasGiven) {
  // An animated light paints its dimmed colour and starts with part of its range.
  luces_.SetFraccionDia(100);
  const int32_t id = Crear(10, 10, TIPO_ANIMADA | TIPO_CUADRADA | 0x100, 4, 255, 128, 8, 30, 200);
  uint8_t x, y, R, G, B, radio, brillo, inicio, fin, rtn = 0;
  int16_t tipo, px, py;
  luces_.Get_Light_Ext(id, &x, &y, &R, &G, &B, &radio, &brillo, &tipo, &inicio, &fin, &px, &py, &rtn);
  EXPECT_EQ(rtn, 1);
  EXPECT_EQ(std::vector<int>({x, y, R, G, B, radio, brillo, inicio, fin}),
            std::vector<int>({10, 10, 255, 128, 8, 4, 30, 30, 200}));
  EXPECT_EQ(tipo, TIPO_ANIMADA | TIPO_CUADRADA | 0x100);
  // The centre is 16 pixels right of and above the tile's origin: 10 * 32 + 16 = 336 and 10 * 32 -
  // 16 = 304.
  EXPECT_EQ(px, 336);
  EXPECT_EQ(py, 304);
  luces_.Get_Color(id, &R, &G, &B);
  // Get_Color gives the colour painted now, not the one passed in. The expected channels equal c /
  // 4 * 3 in whole numbers: 255 gives 63 * 3 = 189, 128 gives 96 and 8 gives 6.
  EXPECT_EQ(std::vector<int>({R, G, B}), std::vector<int>({189, 96, 6}));
  EXPECT_EQ(mapa_->Tile(10, 10) & 0x00FFFFFFu, 0xBD6006u);  // red 189, green 96, blue 6
  EXPECT_LT(luces_.LuzDe(id)->rango, 4);  // fading in from at most half its range
}

TEST_F(CLucesManagerTest, MoveAndMovePixelUse16BitPositions) {
  Iniciar(3, 255);
  const int32_t id = Crear(4, 4);
  struct Caso {
    bool pixel;
    int16_t a, b;  // Move: offsets on tile (10, 20); MovePixel: x, y
    uint8_t map_x, map_y;
    // MovePixel tiles are the pixel divided by 32, rounded down and cut to 8 bits: -1 gives -1,
    // stored as 255; -33 gives -2, stored as 254; 32767 gives 1023, stored as 255. Positions wrap
    // at 16 bits: 32767 + 336 = 33103 becomes -32433.
    int16_t px, py;
  } casos[] = {
      {false, 0, 0, 10, 20, 336, 624},
      {false, -20, 7, 10, 20, 316, 631},
      {false, 32767, -32768, 10, 20, static_cast<int16_t>(32767 + 336 - 65536), static_cast<int16_t>(-32768 + 624)},
      {true, 100, 100, 3, 3, 116, 84},
      {true, -1, -1, 255, 255, 15, -17},
      {true, -33, 31, 254, 0, -17, 15},
      {true, 32767, -32768, 255, 0, static_cast<int16_t>(32767 + 16 - 65536), static_cast<int16_t>(-32768 - 16 + 65536)},
  };
  for (const Caso& c : casos) {
    luces_.LightsUpdated();
    if (c.pixel) {
      luces_.MovePixel(id, c.a, c.b);
    } else {
      luces_.Move(id, 10, 20, c.a, c.b);
    }
    const Luz& luz = *luces_.LuzDe(id);
    EXPECT_EQ(luz.map_x, c.map_x);
    EXPECT_EQ(luz.map_y, c.map_y);
    EXPECT_EQ(luz.pixel_pos_x, c.px);
    EXPECT_EQ(luz.pixel_pos_y, c.py);
    EXPECT_EQ(NeedUpdateLights(), 1);
  }
}

TEST_F(CLucesManagerTest, MoveOutsideTheMapLeavesTheLight) {
  const int32_t id = Crear(4, 4);
  luces_.LightsUpdated();
  const uint8_t casos[][2] = {{0, 5}, {5, 0}, {21, 5}, {5, 21}};
  for (const auto& c : casos) luces_.Move(id, c[0], c[1], 0, 0);
  EXPECT_EQ(luces_.LuzDe(id)->map_x, 4);
  EXPECT_EQ(luces_.LuzDe(id)->pixel_pos_x, 4 * 32 + 16);
  EXPECT_EQ(NeedUpdateLights(), 0);
}

TEST_F(CLucesManagerTest, FlagsRaisedAndCleared) {
  EXPECT_EQ(NeedUpdateLights(), 1);  // by Iniciar
  const int32_t id = Crear();
  // The steps share one table and depend on their order: the first creates light 2, which Quitar
  // later removes, and Remove_All leaves no animated light for the last step.
  struct Paso {
    const char* nombre;
    std::function<void()> hacer;
    uint8_t despues;
  } pasos[] = {
      {"Crear", [&] { Crear(); }, 1},
      {"Move", [&] { luces_.Move(id, 6, 6, 0, 0); }, 1},
      {"MovePixel", [&] { luces_.MovePixel(id, 64, 64); }, 1},
      {"Quitar", [&] { luces_.Quitar(2); }, 1},
      {"Remove_All", [&] { luces_.Remove_All(); }, 1},
      {"SetFraccionDia", [&] { luces_.SetFraccionDia(9); }, 0},
      {"PreProcesar sin animadas", [&] { luces_.PreProcesar(16.0f); }, 0},
  };
  for (const Paso& p : pasos) {
    luces_.LightsUpdated();
    p.hacer();
    EXPECT_EQ(NeedUpdateLights(), p.despues) << p.nombre;
  }
  Crear();
  EXPECT_EQ(luces_.Actualizar(), S_OK);
  EXPECT_EQ(NeedUpdateLights(), 0);
  Crear(7, 7, TIPO_ANIMADA);
  // An animated light raises the flag even for a step of 0 ms.
  luces_.LightsUpdated();
  luces_.PreProcesar(0.0f);
  EXPECT_EQ(NeedUpdateLights(), 1);

  uint8_t mapa = 7;
  luces_.MapUpdated();
  luces_.get_NeedUpdateMap(&mapa);
  EXPECT_EQ(mapa, 0);
}

TEST_F(CLucesManagerTest, ActualizarPaintsInSlotOrderWithTheTimeOfDay) {
  Iniciar(3, 20);
  Crear(10, 10, TIPO_CUADRADA, 1, 10, 10, 10);
  Crear(11, 10, TIPO_CUADRADA, 1, 20, 20, 20, 200, 50);
  // Filled after the lights are created, because Crear paints too and would leave its colours in
  // the tiles checked below.
  mapa_->Llenar(100);
  // The window 200 ... 50 runs across the end of the day: 100 is neither below 50 nor at least
  // 200, while 220 further down is inside. Squares of range 1 reach two tiles each way, so the
  // lights cover columns 8 to 12 and 9 to 13, and column 13 keeps its fill of 100 (0x64).
  luces_.SetFraccionDia(100);  // the second light's window is closed
  luces_.Actualizar();
  EXPECT_EQ(mapa_->Tile(12, 10), 0xA50A0A0Au);
  EXPECT_EQ(mapa_->Tile(13, 10), 0xA5646464u);
  EXPECT_EQ(luces_.LuzDe(2)->Progreso, 0.0f);
  luces_.SetFraccionDia(220);
  luces_.Actualizar();
  EXPECT_EQ(mapa_->Tile(11, 10), 0xA5141414u);  // overlap: the later slot wins
  EXPECT_EQ(mapa_->Tile(8, 10), 0xA50A0A0Au);
  EXPECT_TRUE(mapa_->GuardasIntactas());
}

TEST_F(CLucesManagerTest, IniciarDiscardsTheTableAndRefusesBadCapacities) {
  Crear();
  luces_.SetFraccionDia(77);
  // A capacity that is not positive still discards the old lights and raises the flag, but leaves
  // a table in which Crear yields 0.
  for (int32_t cantidad : {-1, INT32_MIN, 0}) {
    luces_.LightsUpdated();
    luces_.Iniciar(cantidad, mapa_->Colores(), 20);
    EXPECT_EQ(NeedUpdateLights(), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Crear(), 0) << cantidad;
    EXPECT_EQ(Check(1), 0);
  }
  luces_.Iniciar(2, mapa_->Colores(), 20);
  EXPECT_EQ(Crear(), 1);
  EXPECT_EQ(Crear(), 2);
  EXPECT_EQ(Crear(), 0);
  // The time of day survives Iniciar: a light with a window that excludes it paints nothing.
  luces_.Iniciar(2, mapa_->Colores(), 20);
  mapa_->Llenar(100);
  Crear(10, 10, TIPO_CUADRADA, 1, 0, 0, 0, 100, 200);
  EXPECT_EQ(mapa_->Tile(10, 10), 0xA5646464u);
}

TEST_F(CLucesManagerTest, PreProcesarZeroInFadeInChangesNothingButRaisesTheFlag) {
  const int32_t id = Crear(10, 10, TIPO_ANIMADA | TIPO_BRILLO, 9, 200, 100, 50);
  // A copy, since LuzDe gives access to the live record that PreProcesar works on.
  const Luz antes = *luces_.LuzDe(id);
  luces_.LightsUpdated();
  luces_.PreProcesar(0.0f);
  const Luz& luz = *luces_.LuzDe(id);
  EXPECT_EQ(NeedUpdateLights(), 1);
  EXPECT_EQ(luz.Progreso, antes.Progreso);
  EXPECT_EQ(luz.Angulo, antes.Angulo);
  EXPECT_EQ(std::vector<int>({luz.rango, luz.brillo, luz.RadioPixel, luz.R, luz.G, luz.B}),
            std::vector<int>({antes.rango, antes.brillo, antes.RadioPixel, antes.R, antes.G, antes.B}));
}

TEST(CLucesManagerSinMapa, ANullArrayIsNeverPainted) {
  CLucesManager luces;
  luces.Iniciar(2, nullptr, 50);
  int32_t id = 0;
  // The tile is inside the side of 50 and the light is lit at any time, so only the null array
  // keeps it from being painted. The light still gets its id.
  luces.Crear(10, 10, 1, 2, 3, 4, 5, TIPO_CUADRADA, 0, 0, &id);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(luces.Actualizar(), S_OK);
}

}  // namespace
}  // namespace orvane3
