#include "platform/os/FileAccess.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/FolderWalk.h"
#include "platform/os/PathText.h"
#include "platform/os/TemporaryName.h"
#include "platform/os/WindowsFileIo.h"
#include "platform/os/WindowsHandle.h"
#include "platform/os/WindowsText.h"

namespace platform {
namespace {

// Bytes moved by one ReadFile or WriteFile call: its count is 32 bits.
constexpr size_t kLargestPiece = 1u << 30;

FileError Failed(std::string_view action, const std::filesystem::path& path) {
  return MakeFileError(action, path, ErrnoFromWindows(::GetLastError()));
}

class WindowsFile final : public File {
 public:
  WindowsFile(std::filesystem::path path, WindowsHandle handle)
      : File(std::move(path)), handle_(std::move(handle)), io_(handle_.get()) {}

  size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
    std::lock_guard lock(mutex_);
    size_t done = 0;
    while (done < out.size()) {
      DWORD read = 0;
      const DWORD piece = static_cast<DWORD>(std::min(out.size() - done, kLargestPiece));
      if (!io_.ReadAt(offset + done, out.data() + done, piece, read)) throw Failed("leer el archivo", path());
      if (read == 0) break;
      done += read;
    }
    return done;
  }

  void WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    std::lock_guard lock(mutex_);
    size_t done = 0;
    while (done < data.size()) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, kLargestPiece));
      if (!io_.WriteAt(offset + done, data.data() + done, piece, written)) {
        throw Failed("escribir en el archivo", path());
      }
      done += written;
    }
  }

  uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.get(), &size)) throw Failed("medir el archivo", path());
    return static_cast<uint64_t>(size.QuadPart);
  }

  void Truncate(uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end)) {
      throw Failed("recortar el archivo", path());
    }
  }

  void Sync() override {
    if (!::FlushFileBuffers(handle_.get())) throw Failed("volcar al disco el archivo", path());
  }

 private:
  WindowsHandle handle_;
  std::mutex mutex_;  // the handle has one position: a read or a write at a time
  WindowsFileIo io_;
};

// Flushes each of `files` that can be opened for writing (a read-only or running file cannot:
// nothing of this run is pending there), on a few threads: a flush mostly waits for the disk,
// and flushes in flight together share the file system's journal commits (under Wine on ext4,
// 10,000 files in 1.4 s on four threads against 2.0 s on one). Throws the first failure.
void FlushEach(const std::vector<std::filesystem::path>& files) {
  std::atomic<size_t> next{0};
  std::mutex failure_mutex;
  std::optional<FileError> failure;
  auto flush = [&] {
    for (size_t i; (i = next++) < files.size();) {
      WindowsHandle file(::CreateFileW(files[i].c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.valid() || ::FlushFileBuffers(file.get())) continue;
      const int code = ErrnoFromWindows(::GetLastError());
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = MakeFileError("volcar al disco el archivo", files[i], code);
      next = files.size();
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (size_t i = 1; i < std::min<size_t>(4, files.size() / 64 + 1); ++i) helpers.emplace_back(flush);
  } catch (const std::system_error&) {
    // No thread to spare: the ones there are, this one among them, flush the rest.
  }
  flush();
  for (std::thread& t : helpers) t.join();
  if (failure) throw *failure;
}

class WindowsFileAccess final : public FileAccess {
 public:
  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode) override {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::kRead: break;
      case OpenMode::kReadWrite: access |= GENERIC_WRITE; break;
      case OpenMode::kReadWriteCreate: access |= GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
      case OpenMode::kCreateTruncate: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
      case OpenMode::kReadWriteCreateOwn: access |= GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    }
    const bool own = mode == OpenMode::kReadWriteCreateOwn;
    // Others may read, write, rename and delete the file while it is open, as on POSIX. An own
    // file opens a link as the link itself, which the check below then refuses.
    WindowsHandle handle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, disposition,
                                       FILE_ATTRIBUTE_NORMAL | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
    if (!handle.valid()) {
      // A folder cannot be opened as a file: say so as on POSIX, not "permission denied".
      const DWORD code = ::GetLastError();
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw MakeFileError("abrir el archivo", path, EISDIR);
      }
      throw MakeFileError("abrir el archivo", path, ErrnoFromWindows(code));
    }
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) throw MakeFileError("abrir el archivo", path, EISDIR);
    if (own) {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle.get(), &info)) throw Failed("abrir el archivo", path);
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        throw FileError("no se pudo abrir el archivo " + PathText(path) + ": es un enlace, no un archivo normal", ELOOP);
      }
      if (info.nNumberOfLinks != 1) {
        throw FileError("no se pudo abrir el archivo " + PathText(path) +
                            ": tiene otros nombres (enlaces duros), no es un archivo propio",
                        EMLINK);
      }
    }
    return std::make_unique<WindowsFile>(path, std::move(handle));
  }

  bool Exists(const std::filesystem::path& path) override {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  void Remove(const std::filesystem::path& path) override {
    // A file still open elsewhere keeps its name until the last handle closes: moved to a hidden
    // name first, the name is free at once, as after unlink on POSIX.
    const std::filesystem::path hidden =
        path.parent_path() / Widen(TemporaryName(TemporaryKind::kRemoval, {},
                                                 std::to_string(::GetCurrentProcessId()) + "-" +
                                                     std::to_string(++removed_)));
    if (::MoveFileExW(path.c_str(), hidden.c_str(), 0) && ::DeleteFileW(hidden.c_str())) return;
    if (::GetFileAttributesW(hidden.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // Moved but not deleted: put it back under its name, so that the failure leaves it as it was.
      const DWORD code = ::GetLastError();
      ::MoveFileExW(hidden.c_str(), path.c_str(), 0);
      throw MakeFileError("borrar el archivo", path, ErrnoFromWindows(code));
    }
    if (!::DeleteFileW(path.c_str())) throw Failed("borrar el archivo", path);
  }

  void SyncFolder(const std::filesystem::path& folder) override {
    const std::filesystem::path name = folder.empty() ? L"." : folder;
    // A folder handle needs backup semantics. Flushing it needs write access, which a folder of a
    // user without administrator rights does not grant: then the file system's own journal, which
    // records every creation and deletion of entries, is what keeps them.
    WindowsHandle handle(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
      handle = WindowsHandle(::CreateFileW(name.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      if (!handle.valid()) throw Failed("abrir la carpeta", name);
      return;
    }
    if (!::FlushFileBuffers(handle.get())) {
      const DWORD code = ::GetLastError();
      if (code != ERROR_ACCESS_DENIED && code != ERROR_INVALID_FUNCTION && code != ERROR_INVALID_HANDLE) {
        throw MakeFileError("volcar al disco la carpeta", name, ErrnoFromWindows(code));
      }
    }
  }

  void SyncFileSystem(const std::filesystem::path& folder) override {
    const std::filesystem::path name = folder.empty() ? L"." : folder;
    // The whole volume at once needs administrator rights; without them every file below the
    // folder is flushed by itself (FlushEach), which covers everything an update put there.
    wchar_t volume[MAX_PATH] = {};
    if (::GetVolumePathNameW(name.c_str(), volume, MAX_PATH) && volume[0] != L'\\' && volume[1] == L':') {
      const std::wstring device = std::wstring(L"\\\\.\\") + volume[0] + L":";
      WindowsHandle handle(::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
      if (handle.valid() && ::FlushFileBuffers(handle.get())) return;
    }
    if (::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) throw Failed("recorrer la carpeta", name);
    std::vector<std::filesystem::path> files;
    WalkFolder(name, [&files](const FolderEntry& e) {
      if (e.kind == EntryKind::kFile) files.push_back(e.path);
      return true;
    });
    FlushEach(files);
  }

 private:
  std::atomic<uint64_t> removed_{0};
};

}  // namespace

FileAccess& RealFileAccess() {
  static WindowsFileAccess access;
  return access;
}

std::unique_ptr<File> OpenScratchFile(const std::filesystem::path& folder) {
  static std::atomic<uint64_t> made{0};
  for (int attempt = 0;; ++attempt) {
    // Named like an extraction's temporaries, so that one a lost handle left is known as ours.
    const std::filesystem::path name =
        folder / Widen(TemporaryName(TemporaryKind::kExtraction, {},
                                     std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount()) +
                                         "-" + std::to_string(++made)));
    WindowsHandle handle(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                       nullptr));
    if (handle.valid()) return std::make_unique<WindowsFile>(name, std::move(handle));
    if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 16) throw Failed("crear el archivo temporal", name);
  }
}

}  // namespace platform
