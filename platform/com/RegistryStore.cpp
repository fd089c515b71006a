/*
 * Locates the registry file, loads it, and applies edits to it under a lock, reporting failures as
 * a status with a message. UpdateRegistry holds a FileLock while it reads, edits, compares and
 * replaces; ReadRegistry takes no lock itself. The lock sits on a separate file because a rename
 * puts a new file under the registry's name, and a lock on the old one would not hold back a
 * process that opens the new one.
 */
#include "platform/com/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/os/AtomicFile.h"
#include "platform/os/ErrnoText.h"

namespace platform {
namespace {

RegistryResult Failure(RegistryStatus status, std::string message) {
  return RegistryResult{status, std::move(message)};
}

// The exclusive lock of one update; released when the object goes away.
class FileLock {
 public:
  // With O_CLOEXEC a program started meanwhile does not inherit the descriptor, which would keep
  // the lock held after this object closes its own.
  explicit FileLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      // A signal only interrupts the wait, so it starts again; another error leaves fd_ at -1,
      // which held() reports.
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const noexcept { return fd_ >= 0; }

 private:
  int fd_;
};

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 with `found` null when the user has no entry, so both are tested. pw_dir
  // points into `buffer`; the returned path is a copy.
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path RegistryPath() {
  // Taken as given, even when relative, unlike XDG_DATA_HOME.
  if (const char* file = std::getenv("ORVANE3_REGISTRY"); file != nullptr && file[0] != '\0') {
    return file;
  }
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else {
    std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    data = home / ".local" / "share";
  }
  return data / "Orvane3" / "registry.reg";
}

RegistryResult ReadRegistry(const std::filesystem::path& file, RegistryFile& out) {
  out = RegistryFile();
  std::string text;
  if (!ReadWholeFile(file, text)) {
    std::error_code ec;
    // Only a file known to be absent counts as empty. If an unreadable one did, UpdateRegistry
    // would replace it with just the new keys.
    if (!std::filesystem::exists(file, ec) && !ec) return {};
    return Failure(RegistryStatus::kIoError, "no se pudo leer el registro " + file.string());
  }
  std::string error;
  if (!out.Parse(text, &error)) {
    return Failure(RegistryStatus::kUnparsable,
                   "el registro " + file.string() + " no tiene un formato válido (" + error + ")");
  }
  return {};
}

RegistryResult UpdateRegistry(const std::filesystem::path& file,
                              const std::function<bool(RegistryFile&)>& edit) {
  if (file.empty()) return Failure(RegistryStatus::kIoError, "no se encontró la carpeta del registro");
  std::error_code ec;
  // Comes before the lock, whose file lives in the same folder.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    return Failure(RegistryStatus::kIoError,
                   "no se pudo crear la carpeta " + file.parent_path().string() + ": " + DescribeErrno(ec.value()));
  }
  std::filesystem::path lock_path = file;
  lock_path += ".lock";
  FileLock lock(lock_path);
  if (!lock.held()) {
    return Failure(RegistryStatus::kIoError, "no se pudo bloquear " + lock_path.string() + ": " +
                                                 DescribeErrno(errno));
  }

  RegistryFile registry;
  RegistryResult read = ReadRegistry(file, registry);
  if (!read.ok()) return read;
  // The parsed form is compared, not the file's own text, so CRLF endings or a byte order mark
  // alone do not cause a rewrite.
  const std::string before = registry.Serialize();
  // False drops the edited copy but still gives an ok result; a caller that must know has to
  // record it inside `edit`.
  if (!edit(registry)) return {};
  const std::string after = registry.Serialize();
  // Nothing changed: nothing is written (unregistering on a clean machine creates no store).
  if (after == before) return {};
  std::string error;
  if (!ReplaceFileAtomically(file, after, &error)) {
    return Failure(RegistryStatus::kIoError, "no se pudo escribir el registro: " + error);
  }
  return {};
}

}  // namespace platform
