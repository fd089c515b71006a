// POSIX: what is not a regular file is refused before it is opened.
#include <sys/stat.h>

#include <cerrno>

#include "platform/os/RegularFile.h"
#include "platform/zip/ZipReader.h"

namespace platform {

bool MayOpenPackage(const std::filesystem::path& zip, ZipOpenFailure& failure) {
  struct stat st {};
  if (::stat(zip.c_str(), &st) != 0) {
    failure = {errno == ENOENT ? ZipOpenFailure::Missing : ZipOpenFailure::CannotOpen, errno, {}};
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    failure = {ZipOpenFailure::NotRegular, 0, DescribeNotRegular(st.st_mode)};
    return false;
  }
  return true;
}

}  // namespace platform
