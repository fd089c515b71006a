// File access by position, length, truncation, flushing and deletion, behind one small interface
// so that tests can make any write or flush fail or stop (FaultyFileAccess).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A failed file operation. what() says in Spanish what failed on which file, and why.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  // The operating system's error number (errno), or 0 when there is none.
  int code() const noexcept { return code_; }

 private:
  int code_;
};

enum class OpenMode {
  kRead,             // existing file, reading only
  kReadWrite,        // existing file, reading and writing, never truncated
  kReadWriteCreate,  // as kReadWrite; a missing file is created empty
  kCreateTruncate,   // a new empty file for writing, replacing any old one
  // As kReadWriteCreate, for a file of the program's own in a folder that others can write to:
  // a link is never followed and the file must have no other name (a hard link would make the
  // writes land in a file elsewhere too). Such a file fails to open as not a regular file.
  kReadWriteCreateOwn,
};

// An open file. Not copyable; closed when destroyed. Every method throws FileError on failure.
class File {
 public:
  explicit File(std::filesystem::path path) : path_(std::move(path)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // The path the file was opened under.
  const std::filesystem::path& path() const noexcept { return path_; }

  // Reads up to out.size() bytes from `offset`. Returns the count read, less than out.size()
  // only when the end of the file comes first.
  virtual size_t ReadAt(uint64_t offset, std::span<std::byte> out) = 0;

  // Writes all of `data` at `offset`, growing the file when it reaches past the end.
  // REQUIRES: the file was opened for writing.
  virtual void WriteAt(uint64_t offset, std::span<const std::byte> data) = 0;

  // Returns the file's length in bytes.
  virtual uint64_t Size() = 0;

  // Cuts or extends the file to `size` bytes. REQUIRES: opened for writing.
  virtual void Truncate(uint64_t size) = 0;

  // Returns once everything written so far is on stable storage.
  virtual void Sync() = 0;

 private:
  std::filesystem::path path_;
};

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // Opens `path` in `mode`. Throws FileError when it cannot (for kRead and kReadWrite also when
  // the file does not exist).
  virtual std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode) = 0;

  // True when `path` names an existing entry. Never throws.
  virtual bool Exists(const std::filesystem::path& path) = 0;

  // Deletes the file `path`. Throws FileError when it cannot, also when it does not exist.
  virtual void Remove(const std::filesystem::path& path) = 0;

  // Returns once the creation and deletion of entries in `folder` are on stable storage.
  virtual void SyncFolder(const std::filesystem::path& folder) = 0;

  // Returns once everything written to the file system that holds `folder` (the data and the
  // names of every file on it, whoever wrote them) is on stable storage: one flush for many
  // files, cheaper than flushing each of them.
  virtual void SyncFileSystem(const std::filesystem::path& folder) = 0;
};

// The process's real files (POSIX calls).
FileAccess& RealFileAccess();

// Opens a new, empty file in `folder` for the process's own records, for reading and writing. No
// other process opens it, and it is gone once closed or once the process ends, however it ends
// (POSIX: it has no name; Windows: it is deleted on close and bears a name that the cleanup at
// the start of a run knows). Throws FileError.
std::unique_ptr<File> OpenScratchFile(const std::filesystem::path& folder);

// Reads exactly out.size() bytes at `offset`; throws FileError when the file ends first.
void ReadExactlyAt(File& file, uint64_t offset, std::span<std::byte> out);

// Reads the whole of `file`. Throws FileError.
std::vector<std::byte> ReadAll(File& file);

// A FileError for the failed `action` ("escribir en el archivo", "borrar el archivo", ...) on
// `path` with errno `code` (0: the file ended too soon): "no se pudo ACTION PATH: REASON".
FileError MakeFileError(std::string_view action, const std::filesystem::path& path, int code);

}  // namespace platform
