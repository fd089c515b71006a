// Arbitrary bytes as a zip package: the reader either refuses them with ZipError or lists entries
// whose data it reads without ever delivering more than an entry's stated size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/MemoryFile.h"
#include "platform/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const platform::ZipReader reader(file);
    for (const platform::ZipEntry& entry : reader.entries()) {
      uint64_t delivered = 0;
      try {
        reader.Read(entry, [&](std::span<const std::byte> piece) {
          delivered += piece.size();
          // A stated size of gigabytes must not keep the fuzzer inflating: the checks are the point.
          return delivered < (1u << 20);
        });
      } catch (const platform::ZipError&) {
      }
      if (delivered > entry.size) std::abort();
    }
  } catch (const platform::ZipError&) {
  } catch (const platform::FileError&) {
  }
  return 0;
}
