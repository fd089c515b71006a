/*
 * Checks CTerreno through its public methods, comparing results with values worked out by hand. A
 * fixture owns the guarded arrays and hands their addresses to IniciarColores; a case then fills
 * them, runs a pass, and looks at the results and usually at the guards, which reveal writes
 * outside an array. Because the calls go through the object, they exercise whichever kernel form
 * Elegidos picks on the running processor. Passes that build on each other's output, such as
 * repeated darkening, depend on the order of the calls within a case.
 */
#include "engine/terrain/CTerreno.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/helpers/Records.h"
#include "testing/ConGuardas.h"

namespace orvane3 {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Packs blue into the low byte and alpha into the high one, the order the kernels work in. Alpha
// is widened to unsigned before the shift because a value of 128 or more moved up 24 bits would
// not fit a signed int.
int32_t Color(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return static_cast<int32_t>(b | (g << 8) | (r << 16) | (uint32_t{a} << 24));
}
// Index 0 is blue, 1 green, 2 red and 3 alpha, matching Color.
uint8_t Byte(int32_t color, int i) { return static_cast<uint8_t>(static_cast<uint32_t>(color) >> (8 * i)); }

// A client's map: every array the object keeps, each with guards around it.
struct Mapa {
  // The intensity array gets one byte more than the map has elements, since Recalcular reads the
  // intensity of element k + 1 and so touches index elementos for the last one.
  explicit Mapa(int32_t tamanio)
      : elementos(static_cast<size_t>(tamanio) * static_cast<size_t>(tamanio)),
        intensidad(elementos + 1), original(elementos), resultado(elementos),
        base(elementos), sombra(elementos), alturas(elementos) {
    // The colour 0x12345678 and the array original are only stored by the object; no pass reads
    // them.
    terreno.IniciarColores(intensidad.data(), 0x12345678, original.data(), resultado.data(),
                           base.data(), sombra.data(), alturas.data(), tamanio);
  }
  bool GuardasIntactas() const {
    return intensidad.GuardasIntactas() && original.GuardasIntactas() &&
           resultado.GuardasIntactas() && base.GuardasIntactas() && sombra.GuardasIntactas() &&
           alturas.GuardasIntactas();
  }

  // Must stay declared before the arrays: members are initialised in declaration order, and the
  // array sizes are computed from this one.
  size_t elementos;
  ConGuardas<uint8_t> intensidad;
  ConGuardas<int32_t> original, resultado, base;
  ConGuardas<uint8_t> sombra;
  ConGuardas<int16_t> alturas;
  // Keeps raw pointers into the arrays above. Its deleted copy constructor also makes Mapa
  // non-copyable, so those pointers cannot end up referring to another map's arrays.
  CTerreno terreno;
};

// The colour arrays run blue, green, red while the tint runs R, G, B, so tinta[0] affects
// esperado[2].
struct CasoMezcla {
  uint8_t base[3];   // blue, green, red
  uint8_t i;
  uint8_t tinta[3];  // R, G, B as passed
  uint8_t esperado[3];
};

// In the first case red is (50 x 128 + 255 x 127) >> 8 = 38785 >> 8 = 151, while blue, with no
// tint, is (200 x 128) >> 8 = 100.
TEST(CTerrenoColores, MixesByShiftOfEight) {
  const CasoMezcla casos[] = {
      {{200, 100, 50}, 128, {255, 0, 0}, {100, 50, 151}},    // the worked example
      {{200, 200, 200}, 255, {9, 9, 9}, {199, 199, 199}},    // full intensity: base x 255/256
      {{7, 7, 7}, 0, {255, 255, 255}, {254, 254, 254}},      // no intensity: tint x 255/256
      {{200, 100, 255}, 77, {0, 0, 0}, {60, 30, 76}},        // black tint scales by I / 256
      {{255, 255, 255}, 1, {255, 255, 255}, {254, 254, 254}},
      {{0, 0, 0}, 255, {255, 255, 255}, {0, 0, 0}},
  };
  for (const CasoMezcla& c : casos) {
    for (bool refresh : {false, true}) {
      SCOPED_TRACE(testing::Message() << "I=" << int(c.i) << (refresh ? " Refresh" : " Recalcular"));
      Mapa m(1);
      // A single element is enough for both methods: Refresh reads intensity 0 and Recalcular
      // intensity 1. The base alpha 0x44 differs from the displayed alpha 0x33, so the test can
      // tell a kept alpha from one copied out of the base.
      m.base[0] = Color(c.base[0], c.base[1], c.base[2], 0x44);
      m.intensidad[refresh ? 0 : 1] = c.i;
      m.resultado[0] = Color(1, 2, 3, 0x33);
      const uint8_t r = c.tinta[0], g = c.tinta[1], b = c.tinta[2];
      EXPECT_EQ(refresh ? m.terreno.Refresh(r, g, b) : m.terreno.Recalcular(r, g, b), S_OK);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Byte(m.resultado[0], k), c.esperado[k]) << k;
      EXPECT_EQ(Byte(m.resultado[0], 3), refresh ? 255 : 0x33);
      EXPECT_TRUE(m.GuardasIntactas());
    }
  }
}

TEST(CTerrenoColores, RecalcularReadsTheNextIntensityRefreshItsOwn) {
  Mapa m(2);
  const uint8_t intensidades[] = {0, 255, 0, 255, 0};  // the fifth is the byte after the map
  std::memcpy(m.intensidad.data(), intensidades, sizeof intensidades);
  for (size_t k = 0; k < 4; ++k) {
    m.base[k] = Color(200, 200, 200, 0x11);
    m.resultado[k] = Color(0, 0, 0, static_cast<uint8_t>(0x20 + k));
  }
  m.terreno.Recalcular(255, 255, 255);
  // Elements 0 to 3 use intensities 255, 0, 255, 0 from one place further on. At 255 the result is
  // (200 x 255) >> 8 = 199, at 0 it is (255 x 255) >> 8 = 254; Refresh gives the same two values
  // in swapped positions.
  const uint8_t recalcular[] = {199, 254, 199, 254};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Byte(m.resultado[k], 0), recalcular[k]) << k;
    EXPECT_EQ(Byte(m.resultado[k], 3), 0x20 + k) << "alpha untouched";
  }
  const std::vector<int32_t> antes(m.resultado.data(), m.resultado.data() + 4);
  m.terreno.Recalcular(255, 255, 255);  // reads only base colours and intensities
  EXPECT_EQ(std::vector<int32_t>(m.resultado.data(), m.resultado.data() + 4), antes);

  m.terreno.Refresh(255, 255, 255);
  const uint8_t refresh[] = {254, 199, 254, 199};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Byte(m.resultado[k], 2), refresh[k]) << k;
    EXPECT_EQ(Byte(m.resultado[k], 3), 255);
  }
  EXPECT_TRUE(m.GuardasIntactas());
}

TEST(CTerreno, NewObjectAndEmptyMapDoNothing) {
  CTerreno nuevo;  // no arrays at all: every pass must stay away from memory
  EXPECT_EQ(nuevo.Recalcular(1, 2, 3), S_OK);
  EXPECT_EQ(nuevo.Refresh(1, 2, 3), S_OK);
  // Address 0 is acceptable here only because the element count is tested before the sun vector is
  // read.
  EXPECT_EQ(nuevo.CalcularSombrasMapa(0, 0), S_OK);
  EXPECT_EQ(nuevo.SombrearMapa(), S_OK);
  EXPECT_EQ(nuevo.SombrearMapaHQ(), S_OK);
  EXPECT_EQ(nuevo.CalcularNormales(0, 0), S_OK);
  EXPECT_EQ(nuevo.SuavizarNormales(0), S_OK);

  Mapa m(0);
  ConGuardas<qvVECTOR> normales(0), sol(1);
  ConGuardas<AUDT> alturas(0);
  sol[0] = {0, 0, -1};
  m.terreno.Recalcular(1, 2, 3);
  m.terreno.Refresh(1, 2, 3);
  m.terreno.CalcularSombrasMapa(sol.direccion(), normales.direccion());
  m.terreno.SombrearMapa();
  m.terreno.SombrearMapaHQ();
  m.terreno.CalcularNormales(normales.direccion(), alturas.direccion());
  m.terreno.SuavizarNormales(normales.direccion());
  EXPECT_TRUE(m.GuardasIntactas() && normales.GuardasIntactas() && alturas.GuardasIntactas());
  EXPECT_EQ(m.intensidad[0], ConGuardas<uint8_t>::kPatron);  // the one byte it has
}

struct CasoSombra {
  qvVECTOR normal, sol;
  uint8_t esperado;
};

// The sun is normalised but the normals are not, so a normal of length 2 can reach the upper
// clamp: 2 x 127 = 254, which still fits a byte. For the sun (3, 0, -4) the length is 5 and the
// dot 0.8, giving 101.6, cut to 101. A zero sun is divided by 1 instead of its length and stays
// zero.
TEST(CTerrenoSombras, ShadowBytesFromNormalsAndSun) {
  const CasoSombra casos[] = {
      {{0, 0, -1}, {0, 0, -2}, 127},        // flat element, sun overhead
      {{0, 0, -1}, {3, 0, -4}, 101},        // s = (0.6, 0, -0.8), dot 0.8
      {{0, 0, -1}, {0, 0, 0}, 0},           // zero sun
      {{0, 0, 1}, {0, 0, -1}, 0},           // facing away
      {{0, 0, -2}, {0, 0, -5}, 254},        // length 2, parallel
      {{0, 0, -1e30f}, {0, 0, -1}, 254},    // clamped at 2
      {{0, 0, -0.5f}, {0, 0, -1}, 63},      // 63.5 truncated
      {{kNaN, 0, -1}, {0, 0, -1}, 0},       // not a number
      {{0, 0, -1}, {0, 0, kNaN}, 0},
  };
  for (const CasoSombra& c : casos) {
    SCOPED_TRACE(testing::Message() << "normal z " << c.normal.z << " sun " << c.sol.x << ","
                                    << c.sol.y << "," << c.sol.z);
    Mapa m(2);
    ConGuardas<qvVECTOR> normales(4), sol(1);
    for (size_t k = 0; k < 4; ++k) normales[k] = c.normal;
    // 0xEE is 238, a value none of the cases expects, so an untouched byte cannot be mistaken for
    // a computed one.
    for (size_t k = 0; k < 4; ++k) m.sombra[k] = 0xEE;
    sol[0] = c.sol;
    EXPECT_EQ(m.terreno.CalcularSombrasMapa(sol.direccion(), normales.direccion()), S_OK);
    EXPECT_EQ(m.sombra[0], c.esperado);
    EXPECT_EQ(m.sombra[1], c.esperado);
    EXPECT_EQ(m.sombra[2], 0xEE) << "the last two elements are not written";
    EXPECT_EQ(m.sombra[3], 0xEE);
    EXPECT_TRUE(m.GuardasIntactas() && normales.GuardasIntactas());
  }
}

// The count of elements to shade is Elementos - 2, here -1, which would turn into 65535 when cut
// to 16 bits; the early return for fewer than three elements prevents that.
TEST(CTerrenoSombras, FewerThanThreeElementsWriteNothing) {
  Mapa m(1);
  ConGuardas<qvVECTOR> normales(1), sol(1);
  normales[0] = {0, 0, -1};
  sol[0] = {0, 0, -1};
  m.terreno.CalcularSombrasMapa(sol.direccion(), normales.direccion());
  EXPECT_EQ(m.sombra[0], ConGuardas<uint8_t>::kPatron);
}

// Shadow 101 leaves a factor of 154: 200 x 154 >> 8 = 120, then 72 on the second call and 43 on
// the third. Truncating at each step makes the result depend on the number of calls.
TEST(CTerrenoSombreado, DarkensByShadowAndHeight) {
  Mapa m(2);
  const int16_t alturas[] = {1, 0, -1, 32767};
  const uint8_t sombras[] = {101, 101, 101, 0};
  for (size_t k = 0; k < 4; ++k) {
    m.resultado[k] = Color(200, 100, 50, 9);
    m.alturas[k] = alturas[k];
    m.sombra[k] = sombras[k];
  }
  EXPECT_EQ(m.terreno.SombrearMapa(), S_OK);
  EXPECT_EQ(m.resultado[0], Color(120, 60, 30, 9));
  EXPECT_EQ(m.resultado[1], Color(200, 100, 50, 9)) << "height 0 untouched";
  EXPECT_EQ(m.resultado[2], Color(200, 100, 50, 9)) << "negative height untouched";
  EXPECT_EQ(m.resultado[3], Color(199, 99, 49, 9)) << "shadow 0 still scales by 255/256";
  m.terreno.SombrearMapa();
  EXPECT_EQ(m.resultado[0], Color(72, 36, 18, 9)) << "each call darkens again";

  EXPECT_EQ(m.terreno.SombrearMapaHQ(), S_OK);
  EXPECT_EQ(m.resultado[0], Color(43, 21, 10, 9));
  EXPECT_EQ(m.resultado[1], Color(120, 60, 30, 9)) << "HQ ignores the height";
  EXPECT_EQ(m.resultado[2], Color(120, 60, 30, 9));
  EXPECT_TRUE(m.GuardasIntactas());
}

TEST(CTerreno, LargerMapsCountShadingInSixteenBits) {
  // 257 x 257 = 66049 elements: the 16-bit passes cover 66049 mod 65536 = 513 of them, and the
  // shadow pass 66047 mod 65536 = 511.
  Mapa m(257);
  ConGuardas<qvVECTOR> normales(m.elementos), sol(1);
  for (size_t k = 0; k < m.elementos; ++k) {
    m.resultado[k] = Color(200, 200, 200, 0);
    m.alturas[k] = 1;
    m.sombra[k] = 0;
    normales[k] = {0, 0, -1};
  }
  sol[0] = {0, 0, -1};
  // Runs before the darkening and writes shadow bytes 0 to 510 only, so elements 512 and 513 keep
  // shadow 0 and the factor 255. Element 512, the last one covered, then goes 200, 199, 198 over
  // the two passes.
  m.terreno.CalcularSombrasMapa(sol.direccion(), normales.direccion());
  EXPECT_EQ(m.sombra[510], 127);
  EXPECT_EQ(m.sombra[511], 0);
  m.terreno.SombrearMapaHQ();
  EXPECT_EQ(Byte(m.resultado[512], 0), 199);
  EXPECT_EQ(Byte(m.resultado[513], 0), 200);
  m.terreno.SombrearMapa();
  EXPECT_EQ(Byte(m.resultado[512], 0), 198);
  EXPECT_EQ(Byte(m.resultado[513], 0), 200);

  Mapa m256(256);  // 65536 elements: nothing at all
  m256.resultado[0] = Color(200, 200, 200, 0);
  m256.alturas[0] = 1;
  m256.sombra[0] = 0;
  m256.terreno.SombrearMapa();
  m256.terreno.SombrearMapaHQ();
  EXPECT_EQ(Byte(m256.resultado[0], 0), 200);
}

// Corners (0, 1, 0, 1) give the triangle normals (1, 0, -1) / sqrt(2) and (1, -1, -1) / sqrt(3).
// Their mean has x = (0.70711 + 0.57735) / 2 = 0.64223 and y = -0.57735 / 2 = -0.28868.
TEST(CTerrenoNormales, WorkedExamplesAndFlatElements) {
  Mapa m(2);
  ConGuardas<AUDT> alturas(4);
  ConGuardas<qvVECTOR> normales(4);
  alturas[0] = {{0, 1, 0, 1}, 0};
  alturas[1] = {{5, 5, 5, 5}, 0};
  alturas[2] = {{0, 1, 0, 1}, kNaN};  // h is never read
  alturas[3] = {{-3, -3, -3, -3}, 1e30f};
  EXPECT_EQ(m.terreno.CalcularNormales(normales.direccion(), alturas.direccion()), S_OK);
  EXPECT_NEAR(normales[0].x, 0.64223f, 1e-5f);
  EXPECT_NEAR(normales[0].y, -0.28868f, 1e-5f);
  EXPECT_NEAR(normales[0].z, -0.64223f, 1e-5f);
  // Elements 0 and 2 differ only in h, so equal bytes show that it has no influence.
  EXPECT_EQ(std::memcmp(&normales[0], &normales[2], sizeof(qvVECTOR)), 0);
  for (size_t k : {1, 3}) {
    // Compared by value, not by bytes, because negating a zero height difference yields -0, which
    // equals 0 but has other bits.
    EXPECT_EQ(normales[k].x, 0.0f);
    EXPECT_EQ(normales[k].y, 0.0f);
    EXPECT_EQ(normales[k].z, -1.0f);
  }
  EXPECT_TRUE(normales.GuardasIntactas() && alturas.GuardasIntactas());
}

TEST(CTerrenoNormales, SmoothingStepsInRowOrderInsideTheMap) {
  // 4 x 4, x = element index: steps at 1, 2, 5, 6; step 2 sees step 1's result.
  Mapa m(4);
  ConGuardas<qvVECTOR> normales(16);
  for (size_t k = 0; k < 16; ++k) normales[k] = {float(k), -float(k), 1.0f};
  EXPECT_EQ(m.terreno.SuavizarNormales(normales.direccion()), S_OK);
  // Step 1 is (1 + 0 + 4 + 5) / 4 = 2.5, and step 2 is (2 + 2.5 + 5 + 6) / 4 = 3.875; with the old
  // left neighbour it would be 3.75. These quarters are exact in float, so plain equality works.
  const float esperado[16] = {0, 2.5f, 3.875f, 3, 4, 6.5f, 7.875f, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(normales[k].x, esperado[k]) << k;
    EXPECT_EQ(normales[k].y, -esperado[k]) << k;
    EXPECT_EQ(normales[k].z, 1.0f) << k;
  }
  EXPECT_TRUE(normales.GuardasIntactas());

  // Maps up to 2 x 2 have no step; larger ones stay inside their normals.
  for (int32_t tamanio : {0, 1, 2, 3, 100, 255}) {
    SCOPED_TRACE(tamanio);
    Mapa mapa(tamanio);
    ConGuardas<qvVECTOR> n(mapa.elementos);
    // Constant x and y average to themselves, so only the varying z can make an element count as
    // changed.
    for (size_t k = 0; k < mapa.elementos; ++k) n[k] = {1.0f, 2.0f, float(k % 7)};
    const std::vector<qvVECTOR> antes(n.data(), n.data() + mapa.elementos);
    mapa.terreno.SuavizarNormales(n.direccion());
    EXPECT_TRUE(n.GuardasIntactas());
    size_t cambiados = 0;
    for (size_t k = 0; k < mapa.elementos; ++k) {
      cambiados += std::memcmp(&antes[k], &n[k], sizeof(qvVECTOR)) != 0;
    }
    if (tamanio < 3) {
      EXPECT_EQ(cambiados, 0u);
    } else {
      EXPECT_GT(cambiados, 0u);
      // Smoothing stops at row Tamanio - 3, so the last element keeps its bytes. The check sits in
      // this branch because antes is empty for size 0 and back() needs an element.
      EXPECT_EQ(std::memcmp(&antes.back(), &n[mapa.elementos - 1], sizeof(qvVECTOR)), 0);
    }
  }
}

}  // namespace
}  // namespace orvane3
