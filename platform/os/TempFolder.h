// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away. For tests, benchmarks and tools that need scratch space. Not copyable.
#pragma once

#include <filesystem>

namespace platform {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform
