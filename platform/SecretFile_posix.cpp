/*
 * Creates the file exclusively, forces its mode, writes all bytes and syncs, each step running
 * only if the earlier ones succeeded; any failure after creation ends in closing and unlinking the
 * file.
 */
#include "platform/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoText.h"

namespace platform {

bool CreateSecretFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // O_EXCL also refuses a dangling symbolic link, so the secret cannot be steered elsewhere.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error != nullptr) {
      *error = errno == EEXIST ? path.string() + " ya existe; no se sobrescribe"
                               : "no se pudo crear " + path.string() + ": " + DescribeErrno(errno);
    }
    return false;
  }
  // The umask can only take bits away from the mode given to open (0277 would leave 0400), so the
  // exact mode is set here.
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else rest.remove_prefix(static_cast<size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  // Kept now because close and unlink may overwrite errno before the message is built.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    if (error != nullptr) *error = "no se pudo escribir " + path.string() + ": " + DescribeErrno(saved);
  }
  return ok;
}

}  // namespace platform
