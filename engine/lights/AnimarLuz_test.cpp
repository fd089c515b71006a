/*
 * Checks the animation of a light through its two entry points, IniciarAnimacion and
 * AvanzarAnimacion. Tests build a light with Animada, choose the phase by setting Progreso below 1
 * for fade-in or from 1 up for flicker, then step it and compare the fields. Expected values are
 * recomputed in double and narrowed as the steps do, which is why exact equality is used even for
 * floats.
 */
#include "engine/lights/AnimarLuz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include <algorithm>

#include "engine/helpers/Random.h"

namespace orvane3 {
namespace {

// Present, base and initial values start out equal, so a later difference shows which of them a
// step wrote.
Luz Animada(uint8_t rango, uint8_t brillo, uint8_t R = 255, uint8_t G = 128, uint8_t B = 8) {
  Luz luz;
  luz.Activa = 1;
  luz.tipo = TIPO_ANIMADA;
  luz.rango = luz.RangoBase = luz.RangoInicial = rango;
  luz.RadioPixel = static_cast<int16_t>(rango * 32);
  luz.brillo = luz.BrilloBase = luz.BrilloInicial = brillo;
  luz.R = luz.RBase = luz.RInicial = R;
  luz.G = luz.GBase = luz.GInicial = G;
  luz.B = luz.BBase = luz.BInicial = B;
  return luz;
}

class AnimarLuz : public ::testing::Test {
 protected:
  // The generator's state is shared by the whole process; resetting it here, which also happens
  // after a failed ASSERT, keeps one test's seed from reaching the next.
  void TearDown() override { SeedRand(1); }
};

TEST_F(AnimarLuz, StartValuesComeFromTwoDrawsAndDimAnAnimatedColour) {
  SeedRand(4242);
  const int32_t p1 = Rand();
  const int32_t p2 = Rand();
  // Seeding again replays the same two numbers, so the order is checked too: first Progreso, then
  // Angulo.
  SeedRand(4242);
  Luz luz = Animada(10, 100);
  IniciarAnimacion(luz);
  EXPECT_EQ(luz.Progreso, static_cast<float>(p1 / 32767.0 * 0.5));
  EXPECT_EQ(luz.Angulo, static_cast<float>(p2 / 32767.0 * 0.5));
  // (255 >> 2) x 3 = 189, (128 >> 2) x 3 = 96 and (8 >> 2) x 3 = 6.
  EXPECT_EQ(std::vector<int>({luz.R, luz.G, luz.B, luz.RBase, luz.GBase, luz.BBase}),
            std::vector<int>({189, 96, 6, 189, 96, 6}));
  EXPECT_EQ(std::vector<int>({luz.RInicial, luz.GInicial, luz.BInicial}), std::vector<int>({255, 128, 8}));
  // Progreso is at most 0.5 after the start, so the first step is a fade-in and rango is at most
  // 5.
  EXPECT_EQ(luz.rango, static_cast<int>(10 * static_cast<double>(luz.Progreso)));
  EXPECT_EQ(luz.RadioPixel, luz.rango * 32);
  EXPECT_EQ(luz.brillo, static_cast<int>(100 * static_cast<double>(luz.Progreso)));

  Luz fija = Animada(10, 100);
  // Without TIPO_ANIMADA the two draws still happen, but the colour is not dimmed and the first
  // step changes nothing.
  fija.tipo = TIPO_BRILLO | TIPO_CUADRADA;
  IniciarAnimacion(fija);
  EXPECT_EQ(std::vector<int>({fija.R, fija.G, fija.B, fija.rango, fija.brillo, fija.RadioPixel}),
            std::vector<int>({255, 128, 8, 10, 100, 320}));
  EXPECT_GE(fija.Progreso, 0.0f);
  EXPECT_LE(fija.Progreso, 0.5f);
}

TEST_F(AnimarLuz, FadeInFollowsProgresoAndLeavesTheColour) {
  Luz luz = Animada(20, 100);
  luz.Progreso = 0.25f;
  ASSERT_TRUE(AvanzarAnimacion(luz, 0.0f));  // a step of 0 still counts as a change
  EXPECT_EQ(luz.Progreso, 0.25f);
  EXPECT_EQ(luz.rango, 5);
  EXPECT_EQ(luz.brillo, 25);
  // 500 ms add 0.5 to Progreso, so rango is 20 x 0.75 = 15 and brillo 100 x 0.75 = 75.
  ASSERT_TRUE(AvanzarAnimacion(luz, 500.0f));
  EXPECT_EQ(luz.Progreso, 0.75f);
  EXPECT_EQ(luz.rango, 15);
  EXPECT_EQ(luz.RadioPixel, 15 * 32);
  EXPECT_EQ(luz.brillo, 75);
  EXPECT_EQ(std::vector<int>({luz.R, luz.G, luz.B}), std::vector<int>({255, 128, 8}));
  EXPECT_EQ(luz.Angulo, 0.0f);
}

TEST_F(AnimarLuz, NonAnimatedLightIsNotChanged) {
  Luz luz = Animada(5, 50);
  luz.tipo = TIPO_BRILLO | TIPO_CUADRADA | 4;
  luz.Progreso = 0.3f;
  EXPECT_FALSE(AvanzarAnimacion(luz, 100.0f));
  EXPECT_EQ(luz.Progreso, 0.3f);
  EXPECT_EQ(luz.rango, 5);
}

TEST_F(AnimarLuz, FlickerStaysWithinItsBounds) {
  struct Caso {
    // The swing is the integer quotient 3 / base: 0 for 20 and 4, 1 for 3 and 2, and 3 for 1.
    // Truncation makes 3 - s a 2 as soon as s exceeds 0; a base of 1 is held at 0, and a base of 0
    // skips the division.
    uint8_t rango_base, rango_min, rango_max;
  } casos[] = {{20, 20, 20}, {4, 4, 4}, {3, 2, 3}, {2, 1, 2}, {1, 0, 1}, {0, 0, 0}};
  for (const Caso& c : casos) {
    // R can reach the cap of 255 from 200, G ends at 200 below the cap, and B stays 0 because the
    // swing is proportional to the base.
    Luz luz = Animada(c.rango_base, 100, 200, 100, 0);
    luz.Progreso = 1.0f;
    int min_rango = 256, max_rango = -1, min_brillo = 256, max_brillo = -1, max_r = -1;
    for (int i = 0; i < 2000; ++i) {
      // The first step, at angle 0, gives s = 0 and c = 1: the full range and the brillo cap.
      ASSERT_TRUE(AvanzarAnimacion(luz, i == 0 ? 0.0f : 7.0f));
      min_rango = std::min<int>(min_rango, luz.rango);
      max_rango = std::max<int>(max_rango, luz.rango);
      min_brillo = std::min<int>(min_brillo, luz.brillo);
      max_brillo = std::max<int>(max_brillo, luz.brillo);
      max_r = std::max<int>(max_r, luz.R);
      ASSERT_EQ(luz.RadioPixel, luz.rango * 32);
      ASSERT_GE(luz.R, 200);
      ASSERT_GE(luz.G, 100);
      ASSERT_LE(luz.G, 200);
      ASSERT_EQ(luz.B, 0);
      // Steps of 7 ms add 0.021 each, about 42 in all, so the sine and cosine pass through several
      // periods without a wrap.
      ASSERT_LE(luz.Angulo, 360.0f);
    }
    EXPECT_EQ(min_rango, c.rango_min) << int{c.rango_base};
    EXPECT_EQ(max_rango, c.rango_max) << int{c.rango_base};
    EXPECT_EQ(min_brillo, 100);
    EXPECT_EQ(max_brillo, 127);
    EXPECT_EQ(max_r, 255);
    EXPECT_EQ(luz.Progreso, 1.0f);
  }
}

TEST_F(AnimarLuz, FlickerStepValues) {
  Luz luz = Animada(2, 60, 100, 0, 255);
  luz.Progreso = 1.5f;
  luz.Angulo = 359.0f;
  ASSERT_TRUE(AvanzarAnimacion(luz, 1000.0f));  // 359 + 3 passes 360 once
  // 362 wraps to 2, where s is about 0.909 and c about 0.416: rango is 1, brillo 84 and R 190,
  // while B is capped at 255.
  EXPECT_EQ(luz.Angulo, static_cast<float>(static_cast<double>(359.0f + 3.0f) - 360.0));
  const double a = luz.Angulo;
  const float s = static_cast<float>(std::fabs(std::sin(a)));
  const float c = static_cast<float>(std::fabs(std::cos(a)));
  EXPECT_EQ(luz.rango, static_cast<int>(2.0 - 1.0 * s));
  EXPECT_EQ(luz.brillo, static_cast<int>(std::min(60.0 + 60.0 * c, 127.0)));
  EXPECT_EQ(luz.R, static_cast<int>(100.0 + 100.0 * s));
  EXPECT_EQ(luz.B, 255);
}

TEST_F(AnimarLuz, AngleWrapsLikeRepeatedSubtraction) {
  const float comienzos[] = {0.0f, 10.0f, 359.9f};
  // Several of these steps are whole turns: from 0, 1.2e5 gives exactly 360, which must stay 360,
  // and 3.6e6 gives 10800, which must also end at 360 and not 0.
  const float pasos[] = {1.2e5f, 1.0e6f, 3.6e6f, 2.2e7f, 120000.0f * 3};
  for (float a0 : comienzos) {
    for (float t : pasos) {
      Luz luz = Animada(5, 50);
      luz.Progreso = 1.0f;
      luz.Angulo = a0;
      AvanzarAnimacion(luz, t);
      float esperado = static_cast<float>(static_cast<double>(a0) + static_cast<double>(t) * 0.003);
      while (esperado > 360.0f) esperado = static_cast<float>(static_cast<double>(esperado) - 360.0);
      EXPECT_EQ(luz.Angulo, esperado) << a0 << " + " << t;
    }
  }
}

TEST_F(AnimarLuz, RunawayTimeStepsEndWithByteValues) {
  // A subtraction of 360 at a time never ends above 2^33; fade-in products overflow every integer.
  const float pasos[] = {1.0e13f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                         -5.0e4f};
  for (float t : pasos) {
    for (float progreso : {0.2f, 1.0f}) {
      Luz luz = Animada(5, 50);
      luz.Progreso = progreso;
      // Repeated steps cross phases: from 0.2, a step of 1.0e13 lifts Progreso to about 1e10, so
      // the next two flicker. A NaN Progreso also flickers, since NaN < 1 is false.
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(AvanzarAnimacion(luz, t));
      EXPECT_EQ(luz.RadioPixel, luz.rango * 32) << t;
      // Written as a negated comparison because infinite or NaN steps can leave Angulo NaN, which
      // would fail EXPECT_LE.
      EXPECT_FALSE(luz.Angulo > 360.0f) << t;
    }
  }
}

}  // namespace
}  // namespace orvane3
