#include "platform/AtomicFile.h"

#include <windows.h>

#include <string>

#include "platform/TemporaryName.h"
#include "platform/WindowsHandle.h"
#include "platform/WindowsText.h"

namespace platform {
namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool Fail(std::string* error, const std::string& what, DWORD code) {
  if (error != nullptr) *error = what + ": " + DescribeWindowsError(code);
  return false;
}

std::string Text(const std::filesystem::path& path) { return Narrow(path.native()); }

}  // namespace

unsigned NewFilePermissions() {
  // Windows keeps no permission bits of this kind: a new file is readable and writable.
  return 0666;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
  // The new file keeps the old one's attributes (hidden, system...), as the old file's bits on POSIX.
  const DWORD old_attributes = ::GetFileAttributesW(target.c_str());
  const DWORD attributes = old_attributes == INVALID_FILE_ATTRIBUTES
                               ? FILE_ATTRIBUTE_NORMAL
                               : (old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  std::filesystem::path temp;
  WindowsHandle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = folder / Widen(TemporaryName(TemporaryKind::kReplacement, Narrow(target.filename().native()),
                                        Narrow(RandomLetters(kTemporaryRandomLetters))));
    file = WindowsHandle(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file.valid()) {
    return Fail(error, "no se pudo crear un archivo temporal en " + Text(folder), ::GetLastError());
  }
  bool ok = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
  ok = file.Close() && ok;
  // Write-through: the rename is on the disk when the call returns, as the folder's fsync on POSIX.
  if (!ok || !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD saved = ::GetLastError();
    ::DeleteFileW(temp.c_str());
    return Fail(error, "no se pudo escribir " + Text(target), saved);
  }
  return true;
}

}  // namespace platform
