// The file operations an extraction needs inside its target folder, each relative to a folder
// already reached: a name is never resolved from the root of the file system again, and nothing
// met on the way is followed when it is a link. Each platform has one form (the build picks the
// file); ModUnZip's checks and installation use only this.
//
// Folders are numbered: 0 is the target folder itself; OpenFolder and MakeFolder give the others
// their numbers. Every method returns 0 on success or the system's error number (errno values;
// a form whose system has other codes maps them to the nearest errno value).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using FolderId = uint32_t;

enum class NodeKind { Missing, File, Folder, Link, Other };

struct NodeInfo {
  NodeKind kind = NodeKind::Missing;
  uint32_t mode = 0;  // permission bits (07777) of what exists
};

// An open file being written. Destroying it without Finish closes it and leaves what was written.
class TargetFile {
 public:
  virtual ~TargetFile() = default;
  TargetFile() = default;
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // Writes `data` at `offset`, all of it.
  virtual int Write(std::span<const std::byte> data, uint64_t offset) = 0;

  // Sets the modification time (when given) and the exact permission bits (when given; else the
  // bits of the creation stay), then closes the file. A failing close (a late write error) is
  // reported. REQUIRES: called once, last.
  virtual int Finish(std::optional<int64_t> mtime, std::optional<uint32_t> exact_mode) = 0;
};

// The target folder and the folders below it that an extraction reached. Not copyable; used by
// one thread. REQUIRES of every caller: `folder` numbers come from this object, `name` is one
// plain component (no "/", not "." or ".."), and no other process changes the folders meanwhile.
class TargetFolder {
 public:
  virtual ~TargetFolder() = default;
  TargetFolder() = default;
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;

  // What `name` in `folder` is, not following a link. A missing name is success with kind
  // Missing.
  virtual int Look(FolderId folder, std::string_view name, NodeInfo& info) = 0;

  // Calls `each` with every name in `folder` ("." and ".." left out).
  virtual int List(FolderId folder, const std::function<void(std::string_view)>& each) = 0;

  // Opens the existing folder `name` of `parent`, failing when it is a link or not a folder.
  virtual int OpenFolder(FolderId parent, std::string_view name, FolderId& child) = 0;

  // Makes the folder `name` in `parent` (failing when the name exists) and opens it.
  virtual int MakeFolder(FolderId parent, std::string_view name, FolderId& child) = 0;

  // Removes the empty folder `name` of `parent`.
  virtual int RemoveFolder(FolderId parent, std::string_view name) = 0;

  // Creates the new file `name` in `folder` for writing, failing when the name exists; `mode` is
  // the permission bits, less the process's umask.
  virtual int CreateFile(FolderId folder, std::string_view name, uint32_t mode,
                         std::unique_ptr<TargetFile>& file) = 0;

  // Puts the file `from` of `folder` in the place of `to` in one step: whoever opens `to` finds
  // the old file or the new one, never none. Replaces a file `to` that exists. When `to` is this
  // running program and the system cannot replace it, the new file is staged instead and takes
  // its place once the program has ended (ProgramReplacement.h).
  virtual int Replace(FolderId folder, std::string_view from, std::string_view to) = 0;

  // Removes the file `name` of `folder`.
  virtual int RemoveFile(FolderId folder, std::string_view name) = 0;
};

// Opens `path` (an existing folder; a link to one is followed) as folder 0.
// Returns the folder, or nullptr with `error` set.
std::unique_ptr<TargetFolder> OpenTargetFolder(const std::filesystem::path& path, int& error);

}  // namespace platform
