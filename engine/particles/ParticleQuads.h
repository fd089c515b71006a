// Expansion of particle vertices into the four corners of squares centred on them, for clients that
// draw textured quads (with the index buffer of IniciarIndexbuffer) instead of point sprites.
#pragma once

#include <cstdint>

#include "platform/os/CallingConvention.h"

#include "engine/helpers/Records.h"

namespace orvane3 {

extern "C" {

// Writes, for each of the first Tamanio source vertices k, destination records 4k … 4k+3 at
// (x − h, y + h), (x − h, y − h), (x + h, y + h), (x + h, y − h) with h = half the source's Tamanio,
// each with the source's colour. Only v.x, v.y and color of a destination record are written.
// Returns 1, or 0 (writing nothing) when Tamanio < 1.
// REQUIRES: room for 4 × Tamanio records at destino, not overlapping the source.
int32_t PLATFORM_STDCALL partToBox(const PARTVERTEX* primerElemento, int32_t Tamanio, PARTVERTEX* destino) noexcept;

}  // extern "C"

}  // namespace orvane3
