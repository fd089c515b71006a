// A walk over every entry below a folder that asks the file system nothing beyond its listings:
// what each entry is comes with the listing itself (d_type, the attributes of a Windows search),
// where a walk that stats every entry pays a look-up of its own per file (under Wine, a path
// conversion and a stat; on a large installation, tens of thousands of them).
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

enum class EntryKind {
  kFile,    // a regular file
  kFolder,  // a folder (entered unless the visitor declines)
  kLink,    // a symbolic link, or on Windows any reparse point (a junction too): never followed
  kOther,   // a FIFO, a device, a socket
};

struct FolderEntry {
  std::filesystem::path path;  // the walked folder joined with the names below it
  int depth = 0;               // 0 for an entry of the walked folder itself
  EntryKind kind = EntryKind::kOther;
};

// Calls `visit` for every entry below `folder` (opened as named), a folder's entry before its
// contents. A folder is entered when `visit` returns true for it; links below `folder` are
// reported and never followed. A folder that cannot be listed is passed over and the walk goes on.
// `visit` may remove entries (one removed before the walk reaches it may still be reported, as
// with any listing). Throws only what `visit` throws.
void WalkFolder(const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& visit);

}  // namespace platform
