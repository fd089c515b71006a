// A FIFO for tests of code that must never wait on one: should the code under test block opening
// it for reading, the guard opens it for writing after a few seconds, which frees the reader, and
// records that it had to.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace platform {

class TestFifo {
 public:
  explicit TestFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path_.string());
    guard_ = std::thread([this] {
      for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done_) return;
      // Only a blocked reader lets this open succeed.
      while (!done_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          blocked_ = true;
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~TestFifo() {
    done_ = true;
    guard_.join();
  }
  TestFifo(const TestFifo&) = delete;
  TestFifo& operator=(const TestFifo&) = delete;

  // True when something blocked opening the FIFO and had to be freed.
  bool blocked() const { return blocked_; }

 private:
  std::filesystem::path path_;
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
  std::thread guard_;
};

}  // namespace platform
