// A new file for a secret (a private key): readable and writable by its owner only, never an
// existing file replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Creates `path` holding exactly `bytes`, with permission bits 0600 whatever the umask, and
// flushes it to disk. Fails when anything exists at `path` (a symbolic link included).
// Returns true on success; on failure returns false, leaves no new file behind and, when `error`
// is given, stores a short Spanish description there.
bool CreateSecretFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace platform
