/*
 * Replaces a file by writing a complete temporary beside it and renaming that over the old name.
 * The steps before the rename touch only the temporary, which is removed if one of them fails.
 * Errors stay in errno until Fail turns them into text, so cleanup in between has to preserve it.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/ErrnoText.h"
#include "platform/TemporaryName.h"

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Clears fd_ before closing, so the destructor cannot close the same number again after another
  // thread has been given it.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take fewer bytes than asked, so the loop drops what was taken and continues; an
// interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + DescribeErrno(errno);
  return false;
}

}  // namespace

unsigned NewFilePermissions() {
  // Read, not set and restored: setting it would change it for every thread of the process for a
  // moment (the library's registry writes run inside the game client).
  unsigned mask = 022;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The value is octal text: 0022 parses to 18, and 0666 less that gives 0644. Without such a
    // line the mask stays 022.
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask & 0777;
}

bool ReplaceFileAtomically(const std::filesystem::path& link_or_target, std::string_view bytes,
                           std::string* error) {
  // A symbolic link is followed: the file it names is replaced, the link stays.
  std::error_code ec;
  const bool link = std::filesystem::symlink_status(link_or_target, ec).type() == std::filesystem::file_type::symlink;
  ec.clear();
  const std::filesystem::path target = link ? std::filesystem::weakly_canonical(link_or_target, ec) : link_or_target;
  if (ec) {
    if (error != nullptr) *error = "no se pudo seguir el enlace " + link_or_target.string() + ": " + DescribeErrno(ec.value());
    return false;
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  struct stat old_stat {};
  mode_t mode = ::stat(target.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) : NewFilePermissions();

  std::string temp = (folder / TemporaryName(TemporaryKind::kReplacement, target.filename().string(),
                                             std::string(kTemporaryRandomLetters, 'X'))).string();
  // mkstemp puts the chosen name into temp in place of the X letters and creates the file with
  // mode 0600, hence the fchmod below.
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) return Fail(error, "no se pudo crear un archivo temporal en " + folder.string());

  // The bytes must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, "no se pudo escribir " + target.string());
  }
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace platform
