// Windows has no FIFOs to wait on in the file system, but a name may still be a folder or a
// device: only a file on disk is read.
#include "platform/RegularFile.h"

#include <windows.h>

#include "platform/WindowsHandle.h"
#include "platform/WindowsText.h"

namespace platform {

bool IsLink(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::string* problem) {
  bytes.clear();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // CreateFileW without backup semantics refuses a folder with an access error; testing beforehand
  // gives the real reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (problem != nullptr) *problem = "es una carpeta, no un archivo normal";
    return ReadResult::kFailed;
  }
  // Sharing all three accesses lets other programs go on reading, writing, renaming or deleting
  // the file while it is read here.
  WindowsHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    // A missing parent folder counts as a missing file too.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReadResult::kMissing;
    if (problem != nullptr) *problem = DescribeWindowsError(code);
    return ReadResult::kFailed;
  }
  // A device name such as NUL can open successfully, so the handle's type is checked before any
  // reading.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    if (problem != nullptr) *problem = "es un dispositivo, no un archivo normal";
    return ReadResult::kFailed;
  }
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
      if (problem != nullptr) *problem = DescribeWindowsError(::GetLastError());
      bytes.clear();
      return ReadResult::kFailed;
    }
    // A successful read of 0 bytes marks the end of the file; an empty file gets here at once with
    // bytes empty.
    if (read == 0) return ReadResult::kRead;
    bytes.append(buffer, read);
  }
}

}  // namespace platform
