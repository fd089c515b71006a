#include "engine/particles/ParticleQuads.h"

#include <cmath>

#include "engine/helpers/FirstNaN.h"

namespace orvane3 {

namespace {

// The quads of `count` source vertices. Single-precision sums and differences round exactly as the
// double ones rounded to single. With kNaNSizes, a position and a size that are both NaNs give the
// position's, whatever the compiler's order; without a NaN size no two NaNs can meet in a sum.
template <bool kNaNSizes>
void Expandir(const PARTVERTEX* fuente, int32_t count, PARTVERTEX* destino) noexcept {
  for (int32_t k = 0; k < count; ++k) {
    const PARTVERTEX& source = fuente[k];
    const float h = source.Tamanio * 0.5f;
    const float left = source.v.x - h;
    const float right = kNaNSizes ? FirstNaNPlus(source.v.x, h) : source.v.x + h;
    const float low = kNaNSizes ? FirstNaNPlus(source.v.y, h) : source.v.y + h;
    const float high = source.v.y - h;
    PARTVERTEX* corner = destino + 4 * static_cast<intptr_t>(k);
    corner[0].v.x = left;
    corner[0].v.y = low;
    corner[1].v.x = left;
    corner[1].v.y = high;
    corner[2].v.x = right;
    corner[2].v.y = low;
    corner[3].v.x = right;
    corner[3].v.y = high;
    for (int c = 0; c < 4; ++c) corner[c].color = source.color;
  }
}

}  // namespace

extern "C" {

int32_t PLATFORM_STDCALL partToBox(const PARTVERTEX* primerElemento, int32_t Tamanio, PARTVERTEX* destino) noexcept {
  if (Tamanio < 1) return 0;
  // A look at the sizes of a run, without a branch, is cheaper than the rule on every sum.
  constexpr int32_t kRun = 64;
  for (int32_t first = 0; first < Tamanio; first += kRun) {
    const int32_t count = Tamanio - first < kRun ? Tamanio - first : kRun;
    const PARTVERTEX* fuente = primerElemento + first;
    bool nanSize = false;
    for (int32_t k = 0; k < count; ++k) nanSize |= std::isnan(fuente[k].Tamanio);
    if (nanSize) {
      Expandir<true>(fuente, count, destino + 4 * static_cast<intptr_t>(first));
    } else {
      Expandir<false>(fuente, count, destino + 4 * static_cast<intptr_t>(first));
    }
  }
  return 1;
}

}  // extern "C"

}  // namespace orvane3
