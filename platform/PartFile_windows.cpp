/*
 * Win32 form of the temporary: created hidden under a random name, written in blocks, then closed,
 * made an ordinary file and moved over the target.
 */
#include "platform/PartFile.h"

#include <windows.h>

#include "platform/WindowsText.h"

namespace platform {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

PartFile::PartFile(const std::filesystem::path& target) {
  // CREATE_NEW refuses a name in use, so no other download can share the temporary.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name =
        target.parent_path() / (L"." + target.filename().native() + Widen(kPartSuffix) + RandomLetters(kPartRandom));
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      name_ = name;
      handle_ = reinterpret_cast<std::intptr_t>(file);
      return;
    }
    // Only a name already taken is worth another try; any other error ends the loop and becomes
    // the reason.
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  reason_ = DescribeWindowsError(::GetLastError());
}

PartFile::~PartFile() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
  if (!name_.empty() && !kept_) ::DeleteFileW(name_.c_str());
}

bool PartFile::Write(std::string_view piece) {
  while (!piece.empty()) {
    // WriteFile takes a 32-bit count, so a piece goes out at most 1 GiB at a time: 2.5 GiB needs
    // at least three calls.
    const DWORD count = piece.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(piece.size());
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), piece.data(), count, &written, nullptr)) {
      reason_ = DescribeWindowsError(::GetLastError());
      return false;
    }
    piece.remove_prefix(written);
  }
  return true;
}

bool PartFile::Keep(const std::filesystem::path& target) {
  const HANDLE file = Handle(handle_);
  // Given up first so that the destructor does not close the handle a second time.
  handle_ = -1;
  bool ok = ::CloseHandle(file) != FALSE;
  // The hidden mark was for the temporary; the package file is an ordinary one.
  ok = ok && ::SetFileAttributesW(name_.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
  // Each step runs only if the one before succeeded, so GetLastError() below belongs to the step
  // that failed. The file was opened without sharing, so it has to be closed before it can be
  // moved.
  ok = ok && ::MoveFileExW(name_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) reason_ = DescribeWindowsError(::GetLastError());
  kept_ = ok;
  return ok;
}

}  // namespace platform
