// A read-only File over bytes in memory, for tests and fuzz targets of readers that take a File.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/FileAccess.h"

namespace platform {

class MemoryFile final : public File {
 public:
  explicit MemoryFile(std::string bytes) : File("memoria"), bytes_(std::move(bytes)) {}

  size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
    if (out.empty() || offset >= bytes_.size()) return 0;
    const size_t count = std::min<uint64_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, count);
    return count;
  }
  void WriteAt(uint64_t, std::span<const std::byte>) override { throw MakeFileError("escribir en el archivo", path(), 0); }
  uint64_t Size() override { return bytes_.size(); }
  void Truncate(uint64_t) override { throw MakeFileError("recortar el archivo", path(), 0); }
  void Sync() override {}

 private:
  std::string bytes_;
};

}  // namespace platform
