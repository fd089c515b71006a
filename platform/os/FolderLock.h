// An exclusive lock on a folder, so that two programs do not work on the same installation at
// once. The lock goes with the object (or with the process). Not copyable.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

class FolderLock {
 public:
  // Tries to take the lock on `folder` without waiting; held() tells whether it was taken.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False when another holder has the lock (or the folder cannot be opened).
  bool held() const noexcept { return held_; }

 private:
  // The descriptor or handle that holds the lock; -1 for none.
  std::intptr_t handle_ = -1;
  bool held_ = false;
};

}  // namespace platform
