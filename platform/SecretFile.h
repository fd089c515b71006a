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

// Reads the secret in the regular file `path` (a link to one is followed, as for any key file)
// only while its owner alone may read and write it: like ssh, a secret that the group or others
// can read or write is refused, since it may already be someone else's.
// Returns true on success; on failure returns false and stores a short Spanish description in
// `error` (how to mend the permissions, when they are what is wrong).
bool ReadSecretFile(const std::filesystem::path& path, std::string& bytes, std::string& error);

}  // namespace platform
