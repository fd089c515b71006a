// Particle effects as point sprites: each update ages the particles of one effect by the client's
// tick, re-emits the expired ones while the effect may still emit, moves the living ones and packs
// one vertex per visible living particle at the front of the client's vertex array.
// Plain C functions of the library's flat interface; the client owns every record passed.
#pragma once

#include <cstdint>

#include "platform/os/CallingConvention.h"

#include "engine/helpers/Records.h"

namespace orvane3 {

extern "C" {

// Sets the largest particle size, library-wide (0.0 until the first call).
void PLATFORM_STDCALL Init_Particles(float MPZ) noexcept;

// One simulation step of one effect at time `tick`, with step elapsed_time × Strea->mod_timer.
// Re-emits expired records while *CantidadAEmitir allows it (negative: always; 0: never; N > 0: N − 1
// more, counting down to 0), updates the alive ones, and writes their vertices packed from vList[0]
// on, offset by Strea's offset and *offset_map, counting those whose x and y are above −size.
// Returns that count as a signed 16-bit value, or −1 when it is 0 and *CantidadAEmitir is 0.
// NumOfParticles < 0 touches nothing (0, or −1 when the counter is 0). Draws on orvane3::Rand().
// REQUIRES: pList and vList hold Strea->NumOfParticles + 1 records; all pointers valid.
int32_t PLATFORM_STDCALL Update_Particles(Particle* pList, PARTVERTEX* vList, float elapsed_time, const qvVECTOR2* emmisor,
                         const ParticleStream* Strea, const qvVECTOR2* offset_map, int32_t* CantidadAEmitir,
                         int32_t tick) noexcept;

}  // extern "C"

}  // namespace orvane3
