/*
 * Implements file access with POSIX calls on descriptors. RealFileAccess hands out one shared
 * object, whose Open gets a descriptor from OpenRegularFile and wraps it in a PosixFile, which
 * closes it when destroyed; OpenScratchFile wraps the descriptor of a file that has no name left
 * in its folder. Reads and writes carry their own offset, so there is no current position to share
 * or restore. Failures surface as FileError, and errno is saved wherever a close comes before the
 * throw.
 */
#include "platform/os/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/os/RegularFile.h"
#include "platform/os/TemporaryName.h"

namespace platform {
namespace {

constexpr const char* kOtherNames = "tiene otros nombres (enlaces duros), no es un archivo propio";

class PosixFile final : public File {
 public:
  PosixFile(std::filesystem::path path, int fd) : File(std::move(path)), fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Repeats pread until `out` is full or the file ends, as one call may return less than asked.
  // Reading 100 bytes at offset 50 of a 120-byte file gets 70, then 0 at offset 120, and returns
  // 70. A short count is no error here; ReadExactlyAt makes it one.
  size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw MakeFileError("leer el archivo", path(), errno);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  // Continues after a partial write: if 4 of 10 bytes went out, the next call writes 6 at offset +
  // 4. When it throws, the pieces already written stay in the file.
  void WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw MakeFileError("escribir en el archivo", path(), errno);
      }
      done += static_cast<size_t>(n);
    }
  }

  uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw MakeFileError("medir el archivo", path(), errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void Truncate(uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) throw MakeFileError("recortar el archivo", path(), errno);
    }
  }

  // Covers the file's contents; a newly created name also needs SyncFolder on its folder.
  void Sync() override {
    if (::fsync(fd_) != 0) throw MakeFileError("volcar al disco el archivo", path(), errno);
  }

 private:
  int fd_;
};

class PosixFileAccess final : public FileAccess {
 public:
  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode) override {
    int flags = 0;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::kCreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case OpenMode::kReadWriteCreateOwn: flags |= O_RDWR | O_CREAT | O_NOFOLLOW; break;
    }
    RegularFileOpen opened = OpenRegularFile(path, flags);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path but not a hard link, hence
    // the link count. It is taken from the descriptor, so it describes the file opened even if the
    // path has changed since.
    if (opened.fd >= 0 && mode == OpenMode::kReadWriteCreateOwn) {
      struct stat st {};
      if (::fstat(opened.fd, &st) != 0 || st.st_nlink != 1) {
        ::close(opened.fd);
        throw FileError("no se pudo abrir el archivo " + path.string() + ": " + kOtherNames, EMLINK);
      }
    }
    if (opened.fd < 0) {
      // EINVAL stands in when there is a problem without an errno value, so the code is never 0,
      // which MakeFileError takes for a file that ended early.
      throw FileError("no se pudo abrir el archivo " + path.string() + ": " + opened.problem,
                      opened.error != 0 ? opened.error : EINVAL);
    }
    return std::make_unique<PosixFile>(path, opened.fd);
  }

  bool Exists(const std::filesystem::path& path) override {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
  }

  void Remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) throw MakeFileError("borrar el archivo", path, errno);
  }

  void SyncFolder(const std::filesystem::path& folder) override {
    Flush(folder, ::fsync, "volcar al disco la carpeta");
  }

  void SyncFileSystem(const std::filesystem::path& folder) override {
    Flush(folder, ::syncfs, "volcar al disco el sistema de archivos de");
  }

 private:
  // Opens `folder` and applies `flush` (fsync or syncfs) to it. Throws FileError.
  static void Flush(const std::filesystem::path& folder, int (*flush)(int), std::string_view action) {
    // A bare file name has an empty parent path, which means the current folder; open would refuse
    // an empty name.
    const std::filesystem::path name = folder.empty() ? "." : folder;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw MakeFileError("abrir la carpeta", name, errno);
    const int rc = flush(fd);
    // Saved before close, which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (rc != 0) throw MakeFileError(action, name, code);
  }
};

}  // namespace

FileAccess& RealFileAccess() {
  static PosixFileAccess access;
  return access;
}

std::unique_ptr<File> OpenScratchFile(const std::filesystem::path& folder) {
  // Only for messages and path(): no file has this name.
  const std::filesystem::path shown = folder / "(temporal)";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A file system without unnamed files: a name the start-of-run cleanup knows, gone at once.
  for (int attempt = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && attempt < 16;
       ++attempt) {
    const std::filesystem::path name =
        folder / TemporaryName(TemporaryKind::kExtraction, {},
                               std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()) + "-0");
    // O_EXCL makes a name already taken fail with EEXIST, and the loop then tries another random
    // one. Other errors, such as EACCES, end it at once.
    fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::unlink(name.c_str()) != 0) {
      const int code = errno;
      ::close(fd);
      throw MakeFileError("crear el archivo temporal", name, code);
    }
  }
  if (fd < 0) throw MakeFileError("crear el archivo temporal", shown, errno);
  return std::make_unique<PosixFile>(shown, fd);
}

}  // namespace platform
