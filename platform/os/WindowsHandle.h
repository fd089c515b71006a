// A Windows handle that closes itself. Only platform files of the Windows build include this.
#pragma once

#include <windows.h>

#include <utility>

namespace platform {

class WindowsHandle {
 public:
  WindowsHandle() = default;
  explicit WindowsHandle(HANDLE handle) noexcept : handle_(handle) {}
  ~WindowsHandle() { Reset(); }
  WindowsHandle(WindowsHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  WindowsHandle& operator=(WindowsHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  WindowsHandle(const WindowsHandle&) = delete;
  WindowsHandle& operator=(const WindowsHandle&) = delete;

  // CreateFileW reports failure as INVALID_HANDLE_VALUE, most other calls as null: both are "none".
  bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const noexcept { return handle_; }

  // Closes the handle now; false (with GetLastError set) when the system reports a failure.
  bool Close() noexcept {
    if (!valid()) return true;
    const BOOL ok = ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    return ok != FALSE;
  }

 private:
  void Reset() noexcept {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace platform
