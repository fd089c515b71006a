/*
 * Checks the accelerated forms of the terrain passes against the scalar form, and the scalar form
 * against plain reference versions written here. The FormaAcelerada tests run for each set of
 * kernels that Acelerados() lists: they give the scalar form and the form under test equal data,
 * then compare the results and the guards of the arrays. The TerrenoEscalar tests complete the
 * chain by comparing the scalar form with byte-at-a-time or double-precision steps. Input comes
 * from generators with fixed seeds, so the order of the draws decides the data of each test.
 */
#include "engine/terrain/TerrenoKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/ConGuardas.h"

namespace orvane3::terreno {
namespace {

constexpr size_t kLados[] = {0, 1, 2, 3, 100, 255};

// Floats compare by their bits; two NaNs count as equal (payloads are not part of any result).
bool MismosBits(float a, float b) {
  // Comparing bits tells 0.0f from -0.0f, which == would take as equal; the isnan test admits two
  // NaNs whose bits differ.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

template <class T>
bool MismosBytes(const ConGuardas<T>& a, const ConGuardas<T>& b) {
  // The length comes from a alone, so b must hold at least as many elements. NaN payloads count
  // here, unlike in MismosVectores.
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0 && a.GuardasIntactas() &&
         b.GuardasIntactas();
}

bool MismosVectores(const ConGuardas<qvVECTOR>& a, const ConGuardas<qvVECTOR>& b) {
  for (size_t k = 0; k < a.size(); ++k) {
    if (!MismosBits(a[k].x, b[k].x) || !MismosBits(a[k].y, b[k].y) || !MismosBits(a[k].z, b[k].z)) {
      return false;
    }
  }
  return a.GuardasIntactas() && b.GuardasIntactas();
}

class Azar {
 public:
  explicit Azar(uint32_t semilla) : gen_(semilla) {}
  uint8_t Byte() { return static_cast<uint8_t>(gen_()); }
  int16_t Altura() {  // many around 0, where the height test flips
    // One draw in four gives -2 to 2; the others keep the low 16 bits of a draw, so they cover the
    // whole int16_t range.
    return static_cast<int16_t>(gen_() % 4 == 0 ? int(gen_() % 5) - 2 : int(gen_()));
  }
  // Mostly ordinary values, sometimes the ones that stress rounding, clamping and NaN handling.
  float Real(float escala) {
    switch (gen_() % 16) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      case 2: return std::numeric_limits<float>::quiet_NaN();
      case 3: return (gen_() % 2 ? 1 : -1) * std::numeric_limits<float>::infinity();
      case 4: return std::numeric_limits<float>::denorm_min() * float(gen_() % 1000);
      // The scale runs from 2^-100 to 2^99. Squares of such values fit a double but can round to 0
      // or infinity in single precision, which reaches the edge cases of the length computation.
      case 5: return std::ldexp(Uniforme(), int(gen_() % 200) - 100);
      default: return Uniforme() * escala;
    }
  }
  float Uniforme() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(gen_); }

 private:
  std::mt19937 gen_;
};

// The pointers are copied out of the span into a container for ValuesIn. The list depends on the
// processor the test runs on and is empty in builds without the x86 forms.
std::vector<const Kernels*> Formas() {
  const auto acelerados = Acelerados();
  return {acelerados.begin(), acelerados.end()};
}

// Every count a pass runs over in CTerreno: a whole map, and the map less its last two elements.
std::vector<size_t> Cuentas() {
  std::vector<size_t> cuentas;
  for (size_t lado : kLados) {
    cuentas.push_back(lado * lado);
    // The test keeps the unsigned subtraction from wrapping for sides 0 and 1. Side 255 gives
    // 65025 and 65023, which leave 1 and 31 over when divided by 32, so short and long tails both
    // occur.
    if (lado * lado >= 2) cuentas.push_back(lado * lado - 2);
  }
  return cuentas;
}

class FormaAcelerada : public testing::TestWithParam<const Kernels*> {};

TEST_P(FormaAcelerada, MezclarGivesTheScalarBits) {
  const Kernels& rapida = *GetParam();
  Azar azar(1);
  for (size_t n : Cuentas()) {
    for (bool opaco : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (opaco ? " opaque" : " keeping alpha"));
      ConGuardas<uint8_t> src(4 * n), intensidad(n), esperado(4 * n);
      for (size_t i = 0; i < 4 * n; ++i) src[i] = azar.Byte();
      for (size_t i = 0; i < n; ++i) intensidad[i] = azar.Byte();
      for (size_t i = 0; i < 4 * n; ++i) esperado[i] = azar.Byte();
      // Both destinations must start equal: when alpha is kept, its old bytes are part of the
      // result and of the comparison.
      ConGuardas<uint8_t> obtenido = esperado;
      const uint8_t r = azar.Byte(), g = azar.Byte(), b = azar.Byte();
      Escalar().Mezclar(esperado.data(), src.data(), intensidad.data(), n, r, g, b, opaco);
      rapida.Mezclar(obtenido.data(), src.data(), intensidad.data(), n, r, g, b, opaco);
      EXPECT_TRUE(MismosBytes(esperado, obtenido));
      EXPECT_TRUE(src.GuardasIntactas() && intensidad.GuardasIntactas());
    }
  }
}

TEST_P(FormaAcelerada, MezclarInPlaceGivesTheScalarBits) {
  // The client may hand the same array as base and result.
  const Kernels& rapida = *GetParam();
  Azar azar(2);
  const size_t n = 255 * 255;
  ConGuardas<uint8_t> esperado(4 * n), intensidad(n);
  for (size_t i = 0; i < 4 * n; ++i) esperado[i] = azar.Byte();
  for (size_t i = 0; i < n; ++i) intensidad[i] = azar.Byte();
  ConGuardas<uint8_t> obtenido = esperado;
  // Each form works in place on its own array, so a form that stored a colour before loading its
  // source would blend that colour twice and differ.
  Escalar().Mezclar(esperado.data(), esperado.data(), intensidad.data(), n, 10, 200, 99, false);
  rapida.Mezclar(obtenido.data(), obtenido.data(), intensidad.data(), n, 10, 200, 99, false);
  EXPECT_TRUE(MismosBytes(esperado, obtenido));
}

TEST_P(FormaAcelerada, EveryStartAlignmentGivesTheScalarBits) {
  // The vector stores start at the first aligned colour; the colours before it, and maps shorter
  // than that head, go to the scalar form.
  const Kernels& rapida = *GetParam();
  Azar azar(8);
  for (size_t n : {size_t{1}, size_t{3}, size_t{17}, size_t{1000}}) {
    // Sixteen offsets of one 4-byte colour cover every colour position within 64 bytes, the widest
    // boundary the vector stores align to. If the array itself starts on such a boundary, offset 5
    // is byte 20 and leaves a head of (64 - 20) / 4 = 11 colours; a map of 3 colours then ends
    // inside the head.
    for (size_t desplazamiento = 0; desplazamiento < 16; ++desplazamiento) {
      SCOPED_TRACE(testing::Message() << n << " colours from colour " << desplazamiento);
      // The colours before the offset belong to the compared arrays too, so a write ahead of the
      // start shows up as a difference.
      const size_t total = n + desplazamiento;
      ConGuardas<uint8_t> src(4 * total), intensidad(total), sombra(total), esperado(4 * total);
      ConGuardas<int16_t> alturas(total);
      for (size_t i = 0; i < 4 * total; ++i) src[i] = azar.Byte(), esperado[i] = azar.Byte();
      for (size_t i = 0; i < total; ++i) {
        intensidad[i] = azar.Byte();
        sombra[i] = azar.Byte();
        alturas[i] = azar.Altura();
      }
      ConGuardas<uint8_t> obtenido = esperado;
      const size_t d = desplazamiento;
      for (bool opaco : {false, true}) {
        Escalar().Mezclar(&esperado[4 * d], &src[4 * d], &intensidad[d], n, 7, 99, 250, opaco);
        rapida.Mezclar(&obtenido[4 * d], &src[4 * d], &intensidad[d], n, 7, 99, 250, opaco);
      }
      // The cast gives both entries the same pointer type, which the braced list needs to deduce
      // its element type. The second darkening works on the output of the first, in both arrays
      // alike.
      for (const int16_t* a : {&alturas[d], static_cast<int16_t*>(nullptr)}) {
        Escalar().Oscurecer(&esperado[4 * d], &sombra[d], a, n);
        rapida.Oscurecer(&obtenido[4 * d], &sombra[d], a, n);
      }
      EXPECT_TRUE(MismosBytes(esperado, obtenido));
    }
  }
}

TEST_P(FormaAcelerada, OscurecerGivesTheScalarBits) {
  const Kernels& rapida = *GetParam();
  Azar azar(3);
  for (size_t n : Cuentas()) {
    for (bool conAlturas : {true, false}) {
      SCOPED_TRACE(testing::Message() << n << (conAlturas ? " with heights" : " HQ"));
      ConGuardas<uint8_t> esperado(4 * n), sombra(n);
      ConGuardas<int16_t> alturas(n);
      for (size_t i = 0; i < 4 * n; ++i) esperado[i] = azar.Byte();
      for (size_t i = 0; i < n; ++i) sombra[i] = azar.Byte();
      for (size_t i = 0; i < n; ++i) alturas[i] = azar.Altura();
      ConGuardas<uint8_t> obtenido = esperado;
      // A null pointer means that no height is tested and every element is darkened.
      const int16_t* a = conAlturas ? alturas.data() : nullptr;
      Escalar().Oscurecer(esperado.data(), sombra.data(), a, n);
      rapida.Oscurecer(obtenido.data(), sombra.data(), a, n);
      EXPECT_TRUE(MismosBytes(esperado, obtenido));
      EXPECT_TRUE(sombra.GuardasIntactas() && alturas.GuardasIntactas());
    }
  }
}

TEST_P(FormaAcelerada, SombrasGiveTheScalarBits) {
  const Kernels& rapida = *GetParam();
  Azar azar(4);
  for (size_t n : Cuentas()) {
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
      SCOPED_TRACE(testing::Message() << n << " round " << vuelta);
      ConGuardas<qvVECTOR> normales(n);
      for (size_t i = 0; i < n; ++i) {
        // Components up to 1.5 let the dot product pass the upper clamp of 2: (1.5, 1.5, 1.5)
        // against a unit sun along the same diagonal gives about 2.6, which is clamped to 2 and
        // becomes the byte 2 * 127 = 254. The braces also fix the order of the three draws.
        normales[i] = {azar.Real(1.5f), azar.Real(1.5f), azar.Real(1.5f)};
      }
      // Round 0 uses a zero sun, so each dot product is 0, or NaN where a normal has an infinite
      // or NaN component; the vector forms turn both into byte 0.
      const qvVECTOR sol =
          vuelta == 0 ? Normalizar({0, 0, 0})
                      : Normalizar({azar.Real(100.0f), azar.Real(100.0f), azar.Real(100.0f)});
      ConGuardas<uint8_t> esperado(n), obtenido(n);
      Escalar().Sombras(esperado.data(), normales.data(), n, sol);
      rapida.Sombras(obtenido.data(), normales.data(), n, sol);
      EXPECT_TRUE(MismosBytes(esperado, obtenido));
      EXPECT_TRUE(normales.GuardasIntactas());
    }
  }
}

TEST_P(FormaAcelerada, NormalesGiveTheScalarBits) {
  const Kernels& rapida = *GetParam();
  Azar azar(5);
  for (size_t n : Cuentas()) {
    SCOPED_TRACE(n);
    ConGuardas<AUDT> alturas(n);
    for (size_t i = 0; i < n; ++i) {
      for (float& h : alturas[i].hs) h = azar.Real(500.0f);
      // The normals do not depend on h. Its different scale would expose a form that stepped
      // wrongly through the records and read it as a corner.
      alturas[i].h = azar.Real(1.0f);
    }
    ConGuardas<qvVECTOR> esperado(n), obtenido(n);
    Escalar().Normales(esperado.data(), alturas.data(), n);
    rapida.Normales(obtenido.data(), alturas.data(), n);
    EXPECT_TRUE(MismosVectores(esperado, obtenido));
    EXPECT_TRUE(alturas.GuardasIntactas());
  }
}

// Where corners hold NaNs of other signs and payloads, the NaN of each component is the same one in
// every form, bit for bit: the payloads reach the client's normals.
TEST_P(FormaAcelerada, NormalesGiveTheScalarNaNs) {
  const Kernels& rapida = *GetParam();
  // The last two patterns have the top fraction bit clear, which makes them signalling NaNs;
  // arithmetic quiets them by setting that bit. The others are quiet already.
  const uint32_t nans[] = {0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0xFFE54321u, 0x7F800001u, 0xFFA00001u};
  std::mt19937 gen(30);
  const size_t n = 500;
  // Often, so that NaNs meet in one element, and rarely, so that one sits among ordinary elements.
  for (uint32_t cada : {2u, 40u}) {
    SCOPED_TRACE(cada);
    ConGuardas<AUDT> alturas(n);
    for (size_t i = 0; i < n; ++i) {
      for (float& h : alturas[i].hs) {
        h = gen() % cada == 0 ? std::bit_cast<float>(nans[gen() % 6]) : static_cast<float>(int(gen() % 100) - 50);
      }
    }
    ConGuardas<qvVECTOR> esperado(n), obtenido(n);
    Escalar().Normales(esperado.data(), alturas.data(), n);
    rapida.Normales(obtenido.data(), alturas.data(), n);
    // MismosVectores would accept any pair of NaNs, so the payloads need the bytewise comparison.
    EXPECT_TRUE(MismosBytes(esperado, obtenido));
  }
}

INSTANTIATE_TEST_SUITE_P(Terreno, FormaAcelerada, testing::ValuesIn(Formas()),
                         [](const testing::TestParamInfo<const Kernels*>& forma) {
                           // The names become part of the test names, so each nombre must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(forma.param->nombre);
                         });
// Where Formas() is empty the suite has no instances, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FormaAcelerada);

// The colour passes as written, one byte at a time; the scalar form works a whole colour at a time.
void MezclarLiteral(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n, uint8_t r,
                    uint8_t g, uint8_t b, bool opaco) {
  for (size_t k = 0; k < n; ++k) {
    const unsigned i = intensidad[k];
    const uint8_t tinta[3] = {b, g, r};
    for (size_t c = 0; c < 3; ++c) {
      // The sum is at most 255 * 255 = 65025. Shifting by 8 divides by 256, not 255, so full
      // intensity still lowers a nonzero channel by one: 200 * 255 = 51000 gives 199.
      dst[4 * k + c] = static_cast<uint8_t>((src[4 * k + c] * i + tinta[c] * (255u - i)) >> 8);
    }
    if (opaco) dst[4 * k + 3] = 255;
  }
}

void OscurecerLiteral(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    // Height 0 counts as not above, so its colour stays as it is, without even the loss of one
    // that a shadow of 0 causes.
    if (alturas != nullptr && alturas[k] <= 0) continue;
    for (size_t c = 0; c < 3; ++c) {
      colores[4 * k + c] = static_cast<uint8_t>((colores[4 * k + c] * (255u - sombra[k])) >> 8);
    }
  }
}

TEST(TerrenoEscalar, ColourPassesFollowTheBytewiseSteps) {
  // Every intensity and shadow byte with every channel value, in place and apart, with and
  // without the alpha rule and the height test.
  Azar azar(9);
  const size_t n = 256 * 256;
  ConGuardas<uint8_t> src(4 * n), intensidad(n), sombra(n);
  ConGuardas<int16_t> alturas(n);
  for (size_t k = 0; k < n; ++k) {
    // The high byte of k is the intensity and the low byte runs through the channel values. Adding
    // 85 * c only rotates those values, so each channel still meets all 256 of them, while the
    // four bytes of one colour differ: 0, 85, 170, 255 for k = 0.
    intensidad[k] = sombra[k] = static_cast<uint8_t>(k >> 8);
    for (size_t c = 0; c < 4; ++c) src[4 * k + c] = static_cast<uint8_t>(k + 85 * c);
    alturas[k] = azar.Altura();
  }
  for (int vuelta = 0; vuelta < 4; ++vuelta) {
    // The four rounds pair both alpha rules with separate and shared arrays: rounds 1 and 3 are
    // opaque, rounds 2 and 3 in place.
    const bool opaco = vuelta % 2 == 1, enSitio = vuelta >= 2;
    SCOPED_TRACE(testing::Message() << (opaco ? "opaque" : "keeping alpha") << (enSitio ? " in place" : ""));
    const uint8_t r = azar.Byte(), g = azar.Byte(), b = azar.Byte();
    ConGuardas<uint8_t> esperado(4 * n);
    for (size_t i = 0; i < 4 * n; ++i) esperado[i] = enSitio ? src[i] : azar.Byte();
    ConGuardas<uint8_t> obtenido = esperado;
    MezclarLiteral(esperado.data(), enSitio ? esperado.data() : src.data(), intensidad.data(), n, r, g, b, opaco);
    Escalar().Mezclar(obtenido.data(), enSitio ? obtenido.data() : src.data(), intensidad.data(), n, r, g, b,
                      opaco);
    EXPECT_TRUE(MismosBytes(esperado, obtenido));
    for (const int16_t* a : {alturas.data(), static_cast<int16_t*>(nullptr)}) {
      OscurecerLiteral(esperado.data(), sombra.data(), a, n);
      Escalar().Oscurecer(obtenido.data(), sombra.data(), a, n);
      EXPECT_TRUE(MismosBytes(esperado, obtenido));
    }
  }
}

// The scalar form writes single-precision steps as float operations; this is the description
// taken literally (every step in double, rounded to single where marked), on random inputs.
qvVECTOR NormalizarLiteral(double x, double y, double z) {
  const float suma = static_cast<float>(x * x + y * y + z * z);
  double largo = static_cast<float>(std::sqrt(double(suma)));
  // A zero length is replaced by 1, so a zero vector stays zero. The same happens when the squares
  // are too small for single precision: 2^-100 squared rounds to 0 and the component comes back
  // unchanged. A NaN length fails the comparison and carries through.
  if (largo == 0.0) largo = 1.0;
  return {static_cast<float>(x / largo), static_cast<float>(y / largo), static_cast<float>(z / largo)};
}

TEST(TerrenoEscalar, NormalsFollowTheLiteralDoublePrecisionSteps) {
  Azar azar(6);
  const size_t n = 20000;
  std::vector<AUDT> alturas(n);
  for (AUDT& a : alturas) {
    // The scales from 2^-20 to 2^19 mix magnitudes within one element, so the differences between
    // corners really do round.
    for (float& h : a.hs) h = azar.Uniforme() * std::ldexp(1.0f, int(azar.Byte() % 40) - 20);
  }
  std::vector<qvVECTOR> normales(n);
  Escalar().Normales(normales.data(), alturas.data(), n);
  for (size_t k = 0; k < n; ++k) {
    const double h0 = alturas[k].hs[0], h1 = alturas[k].hs[1];
    const double h2 = alturas[k].hs[2], h3 = alturas[k].hs[3];
    // Each element averages the unit normals of two triangles, corners 0, 1, 2 and corners 1, 2,
    // 3. Heights 2, 0, 4, -4 give a = 2 and b = 4, hence (-2, 2, -1) / 3; then c = 4 and d = 8,
    // hence (-8, 4, -1) / 9. Their mean is (-7, 5, -2) / 9, which is not normalised again.
    const float a = static_cast<float>(h0 - h1), b = static_cast<float>(h2 - h1);
    const qvVECTOR u1 = NormalizarLiteral(-double(a), static_cast<float>(double(b) - a), -1.0);
    const float c = static_cast<float>(h1 - h3), d = static_cast<float>(h2 - h3);
    const qvVECTOR u2 = NormalizarLiteral(-double(d), static_cast<float>(double(d) - c), -1.0);
    const auto media = [](float p, float q) {
      // The sum is rounded to single before it is halved, as a float addition followed by a float
      // multiplication would do.
      return static_cast<float>(double(static_cast<float>(double(p) + q)) * 0.5);
    };
    // ASSERT ends the test at the first mismatch instead of reporting up to 20000 elements.
    ASSERT_TRUE(MismosBits(normales[k].x, media(u1.x, u2.x))) << k;
    ASSERT_TRUE(MismosBits(normales[k].y, media(u1.y, u2.y))) << k;
    ASSERT_TRUE(MismosBits(normales[k].z, media(u1.z, u2.z))) << k;
  }
}

TEST(TerrenoEscalar, NormalisingTheSunFollowsTheLiteralSteps) {
  Azar azar(7);
  for (int i = 0; i < 20000; ++i) {
    const float x = azar.Real(1e3f), y = azar.Real(1e3f), z = azar.Real(1e3f);
    const qvVECTOR v = Normalizar({x, y, z}), w = NormalizarLiteral(x, y, z);
    ASSERT_TRUE(MismosBits(v.x, w.x) && MismosBits(v.y, w.y) && MismosBits(v.z, w.z))
        << x << " " << y << " " << z;
  }
  const qvVECTOR cero = Normalizar({0, 0, 0});
  // Comparing with == accepts a zero of either sign.
  EXPECT_TRUE(cero.x == 0 && cero.y == 0 && cero.z == 0);
}

}  // namespace
}  // namespace orvane3::terreno
