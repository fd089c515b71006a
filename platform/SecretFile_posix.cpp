/*
 * Creates and reads secret files with POSIX calls. CreateSecretFile makes the file exclusively,
 * fixes its mode before any byte is written, then writes, flushes and closes it, and removes it
 * again if one of those steps fails. ReadSecretFile looks at the permission bits before it loads
 * any content.
 */
#include "platform/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ErrnoText.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

// Why nothing can be created at `path`: a file, or a link (that may lead nowhere).
std::string WhatExists(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    return path.string() + " ya existe; no se sobrescribe";
  }
  const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
  // status follows the link, unlike symlink_status above, so a missing target shows up here as a
  // broken link.
  const bool dangling = !std::filesystem::exists(std::filesystem::status(path, ec));
  return path.string() + " es un enlace simbólico" + (dangling ? " roto" : "") + " a " + to.string() +
         (dangling ? ", que no existe" : "") + "; un secreto no se crea a través de un enlace";
}

}  // namespace

bool CreateSecretFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // O_EXCL also refuses a dangling symbolic link, so the secret cannot be steered elsewhere.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error != nullptr) *error = errno == EEXIST ? WhatExists(path) : "no se pudo crear " + path.string() + ": " + DescribeErrno(errno);
    return false;
  }
  // The umask can take bits away from open's mode (0277 would leave 0400); fchmod sets exactly
  // 0600.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take only part of the bytes, so the loop goes on with the rest. Empty input skips it
  // and leaves an empty file.
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else rest.remove_prefix(static_cast<size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  // Kept before close and unlink can change errno. A close error counts only when all went well so
  // far, so the first failure is the one reported.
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

bool ReadSecretFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
  // Cleared first, so that an early failure does not leave the caller's old content in place.
  bytes.clear();
  RegularFileOpen opened = OpenRegularFile(path, O_RDONLY);
  if (opened.fd < 0) {
    error = "no se pudo leer " + path.string() + ": " + opened.problem;
    return false;
  }
  struct stat st {};
  const bool ok = ::fstat(opened.fd, &st) == 0;
  ::close(opened.fd);
  if (!ok) {
    error = "no se pudo leer " + path.string() + ": " + DescribeErrno(errno);
    return false;
  }
  // One bit for the group or others is enough to refuse: 0640 & 077 is 040, while 0600 and 0400
  // give 0.
  if ((st.st_mode & 077) != 0) {
    char bits[8];
    std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = path.string() + " tiene permisos " + bits +
            ": otros usuarios pueden leerla o cambiarla, y no se usa. Déjela solo para su dueño (chmod 600 " +
            path.string() + ") y, si otros pudieron leerla, cree claves nuevas";
    return false;
  }
  std::string problem;
  if (ReadRegularFile(path, bytes, &problem) != ReadResult::kRead) {
    error = "no se pudo leer " + path.string() + (problem.empty() ? "" : ": " + problem);
    return false;
  }
  return true;
}

}  // namespace platform
