// The library's one pseudo-random generator, shared by the particles and the light manager.
// It is the linear congruential generator of the original platform's C runtime, so that effects
// start from the same default sequence there and here. The library never seeds it.
#pragma once

#include <cstdint>

namespace orvane3 {

// Next number of the sequence, 0 ... 32767. Not thread-safe: the client calls the library from one thread.
int32_t Rand() noexcept;

// Sets the generator's state (tests only: the library never seeds it; the initial state is 1).
void SeedRand(uint32_t seed) noexcept;

}  // namespace orvane3
