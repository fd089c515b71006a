// Aligned blocks from the C runtime: posix_memalign on POSIX, _aligned_malloc on Windows (whose
// blocks must go back through _aligned_free, so the pair is one service).
#pragma once

#include <cstddef>

namespace platform {

// Returns a block of `bytes` bytes (at least 1) at a multiple of `alignment`, or nullptr when
// memory is short. REQUIRES: `alignment` is a power of two.
void* AlignedAlloc(size_t bytes, size_t alignment) noexcept;

// Releases a block of AlignedAlloc; nullptr does nothing.
void AlignedFree(void* block) noexcept;

}  // namespace platform
