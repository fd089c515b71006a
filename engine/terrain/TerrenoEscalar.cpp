// The straightforward scalar form of every pass: the reference the SIMD forms are tested against,
// and the path of processors (or builds) without them.
#include <cstring>

#include "engine/terrain/TerrenoKernels.h"

namespace orvane3::terreno {
namespace {

// Never above 254 (it divides by 256), so the result always fits a byte.
inline uint8_t Mezcla(unsigned c, unsigned i, unsigned t) {
  return static_cast<uint8_t>((c * i + t * (255u - i)) >> 8);
}

void MezclarEscalar(uint8_t* dst, const uint8_t* src, const uint8_t* intensidad, size_t n,
                    uint8_t r, uint8_t g, uint8_t b, bool opaco) {
  for (size_t k = 0; k < n; ++k) {
    const unsigned i = intensidad[k];
    const uint8_t* s = src + 4 * k;
    uint8_t* d = dst + 4 * k;
    d[0] = Mezcla(s[0], i, b);
    d[1] = Mezcla(s[1], i, g);
    d[2] = Mezcla(s[2], i, r);
    if (opaco) d[3] = 255;
  }
}

void OscurecerEscalar(uint8_t* colores, const uint8_t* sombra, const int16_t* alturas, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    if (alturas != nullptr && alturas[k] <= 0) continue;
    const unsigned f = 255u - sombra[k];
    uint8_t* c = colores + 4 * k;
    c[0] = static_cast<uint8_t>((c[0] * f) >> 8);
    c[1] = static_cast<uint8_t>((c[1] * f) >> 8);
    c[2] = static_cast<uint8_t>((c[2] * f) >> 8);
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
    normales[k] = {(u1.x + u2.x) * 0.5f, (u1.y + u2.y) * 0.5f, (u1.z + u2.z) * 0.5f};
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
