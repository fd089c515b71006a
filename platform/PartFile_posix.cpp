/*
 * POSIX form of the temporary: mkstemp creates it under a unique name, write fills it, and Keep()
 * widens its permissions, closes it and renames it.
 */
#include "platform/PartFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/ErrnoText.h"

namespace platform {

PartFile::PartFile(const std::filesystem::path& target) {
  std::string name = (target.parent_path() / ("." + target.filename().string() + std::string(kPartSuffix) +
                                              std::string(kPartRandom, 'X'))).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    reason_ = DescribeErrno(errno);
    return;
  }
  // Set only on success: an empty name_ keeps the destructor from unlinking anything.
  name_ = name;
  handle_ = fd;
}

PartFile::~PartFile() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  if (!name_.empty() && !kept_) ::unlink(name_.c_str());
}

bool PartFile::Write(std::string_view piece) {
  while (!piece.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      reason_ = DescribeErrno(errno);
      return false;
    }
    // write may take only part of the piece; the rest goes out on the next turn.
    piece.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PartFile::Keep(const std::filesystem::path& target) {
  const int fd = static_cast<int>(handle_);
  // Given up first so that the destructor does not close it again.
  handle_ = -1;
  // mkstemp made it private to its owner: a package file is as readable as any new file.
  bool ok = ::fchmod(fd, NewFilePermissions()) == 0;
  if (!ok) reason_ = DescribeErrno(errno);
  // close can report a write that failed late; testing ok keeps an earlier reason from being
  // overwritten.
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason_ = DescribeErrno(errno);
  }
  if (ok && ::rename(name_.c_str(), target.c_str()) != 0) {
    ok = false;
    reason_ = DescribeErrno(errno);
  }
  kept_ = ok;
  return ok;
}

}  // namespace platform
