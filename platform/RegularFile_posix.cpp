/*
 * Opens and reads files on POSIX systems, refusing whatever is not a regular file. OpenRegularFile
 * opens first and then checks the descriptor, and ReadRegularFile builds on it, turning its errno
 * into missing or failed. Both take their Spanish reasons from DescribeNotRegular or
 * DescribeErrno.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoText.h"

namespace platform {
namespace {

// Closes the descriptor on every way out of ReadRegularFile, also when appending to the string
// throws.
struct Closer {
  explicit Closer(int descriptor) : fd(descriptor) {}
  ~Closer() { ::close(fd); }
  int fd;
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
};

}  // namespace

bool IsLink(const std::filesystem::path& path) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling link still counts as one.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string DescribeNotRegular(unsigned st_mode) {
  // The mask drops the permission bits: 0040755 becomes 0040000, which is S_IFDIR.
  switch (st_mode & S_IFMT) {
    case S_IFDIR: return "es una carpeta, no un archivo normal";
    case S_IFIFO: return "es una tubería (FIFO), no un archivo normal";
    case S_IFCHR:
    case S_IFBLK: return "es un dispositivo, no un archivo normal";
    case S_IFSOCK: return "es un socket, no un archivo normal";
    case S_IFLNK: return "es un enlace simbólico, no un archivo normal";
    default: return "no es un archivo normal";
  }
}

RegularFileOpen OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode) {
  RegularFileOpen out;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    out.error = errno;
    // A write-only open of a FIFO without a reader fails with ENXIO instead of blocking; one for
    // writing of a folder with EISDIR.
    out.problem = out.error == ENXIO                           ? DescribeNotRegular(S_IFIFO)
                  : out.error == EISDIR                         ? DescribeNotRegular(S_IFDIR)
                  : out.error == ELOOP && (flags & O_NOFOLLOW) != 0 ? DescribeNotRegular(S_IFLNK)
                                                                : DescribeErrno(out.error);
    return out;
  }
  struct stat st {};
  // Asking the descriptor rather than the path describes the very object that was opened, even if
  // the name has since been given to another.
  if (::fstat(fd, &st) != 0) {
    out.error = errno;
    out.problem = DescribeErrno(out.error);
    ::close(fd);
    return out;
  }
  // error stays 0 here, so ReadRegularFile reports kFailed and not kMissing.
  if (!S_ISREG(st.st_mode)) {
    out.problem = DescribeNotRegular(st.st_mode);
    ::close(fd);
    return out;
  }
  const int status = ::fcntl(fd, F_GETFL);
  // Clears only O_NONBLOCK, which was needed just for the open, and keeps the other status flags.
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  out.fd = fd;
  return out;
}

ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::string* problem) {
  bytes.clear();
  RegularFileOpen opened = OpenRegularFile(path, O_RDONLY);
  if (opened.fd < 0) {
    if (opened.error == ENOENT) return ReadResult::kMissing;
    if (problem != nullptr) *problem = opened.problem;
    return ReadResult::kFailed;
  }
  const Closer closer(opened.fd);
  char buffer[65536];
  // A short read is not the end; only 0 is. A file of 70000 bytes may come as 65536, then 4464,
  // then 0.
  for (;;) {
    const ssize_t n = ::read(opened.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (problem != nullptr) *problem = DescribeErrno(errno);
      // Drops the part already read, so a failure never leaves a truncated text with the caller.
      bytes.clear();
      return ReadResult::kFailed;
    }
    if (n == 0) return ReadResult::kRead;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace platform
