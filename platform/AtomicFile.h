// Whole-file replacement that a crash cannot leave half-done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Replaces `target` by a file holding exactly `bytes`: writes a temporary file in the same folder,
// flushes it to disk, renames it over `target` and flushes the folder. A crash at any moment
// leaves either the old or the new file. The new file keeps the permission bits of the old one
// (a new file gets 0666 less the umask). When `target` is a symbolic link, the file it names is
// replaced and the link stays.
// Returns true on success; on failure returns false, leaves `target` as it was, removes the
// temporary file and, when `error` is given, stores a short description there.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string* error = nullptr);

// The temporary is TemporaryName(TemporaryKind::kReplacement, NAME, random letters): only a crash
// leaves one behind.

// The permission bits of a newly created file: 0666 less the process's umask.
unsigned NewFilePermissions();

// Reads the whole file. Returns false when it is missing, not a regular file (a FIFO is never
// waited for) or cannot be read; see ReadRegularFile for the reason.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace platform
