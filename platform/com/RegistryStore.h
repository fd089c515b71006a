// The registry file on disk: where it lives, reading it, and changing it as one read-modify-write
// under an exclusive lock (flock on "<file>.lock" beside it), written atomically (temporary file,
// then rename). A file that cannot be parsed is never written over.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/com/RegistryFile.h"

namespace platform {

enum class RegistryStatus { kOk, kUnparsable, kIoError };

struct RegistryResult {
  RegistryStatus status = RegistryStatus::kOk;
  std::string message;  // in Spanish, for the user; empty on success
  bool ok() const noexcept { return status == RegistryStatus::kOk; }
};

// $ORVANE3_REGISTRY when set and not empty; else $XDG_DATA_HOME/Orvane3/registry.reg when that
// is an absolute path; else ~/.local/share/Orvane3/registry.reg. Empty when no home folder can
// be found.
std::filesystem::path RegistryPath();

// Reads and parses the file; a missing file is an empty registry.
RegistryResult ReadRegistry(const std::filesystem::path& file, RegistryFile& out);

// Creates the file's folder when needed, takes the lock, reads and parses the file, calls `edit`
// and, unless it returns false or the text did not change, replaces the file with the result.
// The lock is held until the file is replaced, so concurrent updates do not lose each other's keys.
RegistryResult UpdateRegistry(const std::filesystem::path& file,
                              const std::function<bool(RegistryFile&)>& edit);

}  // namespace platform
