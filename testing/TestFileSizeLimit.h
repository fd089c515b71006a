// A limit on the size of the files this process writes, for tests of writes that fail (for root
// too, unlike permissions): while the object lives, a write past `bytes` fails with EFBIG instead
// of raising SIGXFSZ.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace platform {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("getrlimit");
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*handler_)(int) = SIG_DFL;
};

}  // namespace platform
