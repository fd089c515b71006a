// The straightforward scalar form of every pass, a whole colour at a time: the reference the SIMD
// forms are tested against, their benchmark baseline, and the path of processors (or builds)
// without them.
#include <cstring>

#include "engine/terrain/TerrenoKernels.h"

namespace orvane3::terreno {
namespace {

// A colour as one little-endian word: blue in the low byte, alpha in the high one.
inline uint32_t Cargar(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Guardar(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Never above 254 (it divides by 256), so the result always fits its byte.
inline uint32_t Mezcla(uint32_t c, uint32_t i, uint32_t t) { return (c * i + t * (255u - i)) >> 8; }

void MezclarEscalar(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n,
                    uint8_t r, uint8_t g, uint8_t b, bool opaco) {
  for (size_t k = 0; k < n; ++k) {
    const uint32_t i = intensidad[k];
    const uint32_t c = Cargar(src + 4 * k);
    const uint32_t alfa = opaco ? 0xFF000000u : Cargar(dst + 4 * k) & 0xFF000000u;
    Guardar(dst + 4 * k, Mezcla(c & 0xFF, i, b) | Mezcla((c >> 8) & 0xFF, i, g) << 8 |
                             Mezcla((c >> 16) & 0xFF, i, r) << 16 | alfa);
  }
}

void OscurecerEscalar(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    if (alturas != nullptr && alturas[k] <= 0) continue;
    const uint32_t f = 255u - sombra[k];
    const uint32_t c = Cargar(colores + 4 * k);
    Guardar(colores + 4 * k, ((c & 0xFF) * f) >> 8 | (((c >> 8) & 0xFF) * f) >> 8 << 8 |
                                 (((c >> 16) & 0xFF) * f) >> 8 << 16 | (c & 0xFF000000u));
  }
}

void SombrasEscalar(uint8_t* sombra, const qvVECTOR* normales, size_t n, qvVECTOR sol) {
  for (size_t k = 0; k < n; ++k) {
    const qvVECTOR& v = normales[k];
    double dot = double(v.x) * sol.x + double(v.y) * sol.y + double(v.z) * sol.z;
    if (!(dot > 0.0)) {
      dot = 0.0;  // also NaN
    } else if (dot >= 2.0) {
      dot = 2.0;
    }
    const float guardado = static_cast<float>(dot);
    sombra[k] = static_cast<uint8_t>(static_cast<int32_t>(double(guardado) * 127.0));
  }
}

void NormalesEscalar(qvVECTOR* normales, const AUDT* alturas, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const float h0 = alturas[k].hs[0], h1 = alturas[k].hs[1];
    const float h2 = alturas[k].hs[2], h3 = alturas[k].hs[3];
    const float a = h0 - h1, b = h2 - h1;
    const qvVECTOR u1 = Normalizar({-a, b - a, -1.0f});
    const float c = h1 - h3, d = h2 - h3;
    const qvVECTOR u2 = Normalizar({-d, d - c, -1.0f});
    normales[k] = {FirstNaNPlus(u1.x, u2.x) * 0.5f, FirstNaNPlus(u1.y, u2.y) * 0.5f,
                   FirstNaNPlus(u1.z, u2.z) * 0.5f};
  }
}

constexpr Kernels kEscalar{"escalar", MezclarEscalar, OscurecerEscalar, SombrasEscalar,
                           NormalesEscalar};

}  // namespace

const Kernels& Escalar() { return kEscalar; }

const Kernels& Elegidos() {
  static const Kernels* const elegidos = [] {
    const auto acelerados = Acelerados();
    return acelerados.empty() ? &kEscalar : acelerados.back();
  }();
  return *elegidos;
}

}  // namespace orvane3::terreno
