// Arbitrary bytes as a zip package: the reader either refuses them with ZipFileError or lists entries
// whose data it reads without ever delivering more than an entry's stated size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testing/MemoryFile.h"
#include "platform/zip/ZipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const platform::ZipFile reader(file);
    platform::ZipFileEntries entries(reader);
    for (platform::ZipFileEntry entry; entries.Next(entry);) {
      uint64_t delivered = 0;
      try {
        reader.Read(entry, [&](std::span<const std::byte> piece) {
          delivered += piece.size();
          // A stated size of gigabytes must not keep the fuzzer inflating: the checks are the point.
          return delivered < (1u << 20);
        });
      } catch (const platform::ZipFileError&) {
      }
      if (delivered > entry.size) std::abort();
    }
  } catch (const platform::ZipFileError&) {
  } catch (const platform::FileError&) {
  }
  return 0;
}
