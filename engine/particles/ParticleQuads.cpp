#include "engine/particles/ParticleQuads.h"

#include "engine/core/FirstNaN.h"

namespace orvane3 {

extern "C" {

int32_t PLATFORM_STDCALL partToBox(const PARTVERTEX* primerElemento, int32_t Tamanio, PARTVERTEX* destino) noexcept {
  if (Tamanio < 1) return 0;
  for (int32_t k = 0; k < Tamanio; ++k) {
    const PARTVERTEX& source = primerElemento[k];
    // Single-precision sums and differences round exactly as the double ones rounded to single. A
    // position and a size that are both NaNs give the position's, whatever the compiler's order.
    const float h = source.Tamanio * 0.5f;
    const float left = source.v.x - h;
    const float right = FirstNaNPlus(source.v.x, h);
    const float low = FirstNaNPlus(source.v.y, h);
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
  return 1;
}

}  // extern "C"

}  // namespace orvane3
