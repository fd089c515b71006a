/*
 * Steps a 32-bit state modulo 2^32 and returns its bits 16 to 30; from state 1, 2745024 >> 16
 * gives 41.
 */
#include "engine/helpers/Random.h"

namespace orvane3 {
namespace {
uint32_t state = 1;
}  // namespace

int32_t Rand() noexcept {
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

void SeedRand(uint32_t seed) noexcept { state = seed; }

}  // namespace orvane3
