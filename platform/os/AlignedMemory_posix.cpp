#include <stdlib.h>

#include "platform/os/AlignedMemory.h"

namespace platform {

void* AlignedAlloc(size_t bytes, size_t alignment) noexcept {
  // posix_memalign wants a multiple of the pointer size; any such multiple of a power of two is
  // also a multiple of the smaller alignment asked for.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, bytes == 0 ? 1 : bytes) != 0) return nullptr;
  return block;
}

void AlignedFree(void* block) noexcept { free(block); }

}  // namespace platform
