/*
 * Gets aligned blocks from the Windows runtime, asking for one byte when zero are wanted.
 */
#include <malloc.h>

#include "platform/os/AlignedMemory.h"

namespace platform {

void* AlignedAlloc(size_t bytes, size_t alignment) noexcept {
  return _aligned_malloc(bytes == 0 ? 1 : bytes, alignment);
}

void AlignedFree(void* block) noexcept { _aligned_free(block); }

}  // namespace platform
