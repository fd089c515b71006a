// Reading and writing a Windows file at given offsets. Only platform files of the Windows build
// include this.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// Reads and writes at an offset on a synchronous handle with a seek and a plain call, never an
// OVERLAPPED: under Wine a call given one costs a round trip to its server to post the completion
// (tens of microseconds, three times for each file a zip installs), where a seek stays in the
// process. The handle's position is kept here, so that calls in sequence seek once. Not for
// concurrent use.
class WindowsFileIo {
 public:
  explicit WindowsFileIo(HANDLE handle) noexcept : handle_(handle) {}

  // As ReadFile and WriteFile: false with GetLastError set. A read at or past the end is success
  // with `done` 0.
  bool ReadAt(uint64_t offset, void* data, DWORD size, DWORD& done) {
    done = 0;
    if (!Seek(offset)) return false;
    known_ = ::ReadFile(handle_, data, size, &done, nullptr) != FALSE;
    position_ += done;
    return known_;
  }

  bool WriteAt(uint64_t offset, const void* data, DWORD size, DWORD& done) {
    done = 0;
    if (!Seek(offset)) return false;
    known_ = ::WriteFile(handle_, data, size, &done, nullptr) != FALSE;
    position_ += done;
    return known_;
  }

 private:
  bool Seek(uint64_t offset) {
    if (known_ && position_ == offset) return true;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    known_ = ::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != FALSE;
    position_ = offset;
    return known_;
  }

  HANDLE handle_;
  uint64_t position_ = 0;
  bool known_ = false;  // position_ is the handle's
};

}  // namespace platform
