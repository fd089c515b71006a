/*
 * Converts text between UTF-8 and UTF-16, draws random letters, and turns Windows error codes into
 * errno values or words. Both error functions read one table, KnownErrno, where 0 means no match:
 * ErrnoFromWindows then falls back to EIO, while DescribeWindowsError asks the system for its
 * message and brings it to UTF-8 through Narrow.
 */
#include "platform/os/WindowsText.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <random>

#include "platform/os/ErrnoText.h"

namespace platform {

std::wstring Widen(std::string_view utf8) {
  // The system call fails on a length of 0, so empty text never reaches it.
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) utf8 = utf8.substr(0, INT_MAX);
  const int size = static_cast<int>(utf8.size());
  // Called without a buffer it only counts the UTF-16 units. As the length is explicit, no
  // terminator is counted or written.
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), wide);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  if (utf16.size() > INT_MAX) utf16 = utf16.substr(0, INT_MAX);
  const int size = static_cast<int>(utf16.size());
  const int narrow = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(narrow), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), narrow, nullptr, nullptr);
  return out;
}

std::wstring RandomLetters(size_t count) {
  constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive: the array holds 62 letters and a terminator, so 63 - 2 = 61 is the
  // last letter's index.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters / sizeof kLetters[0] - 2);
  std::wstring out;
  for (size_t i = 0; i < count; ++i) out += kLetters[pick(random)];
  return out;
}

namespace {

// 0 for a code without a matching errno value.
int KnownErrno(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_EXE_SIGNATURE: return ENOEXEC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return ETXTBSY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_INVALID_NAME: return EINVAL;
    // Listed although EIO is also the fallback: these get DescribeErrno's words, an unlisted code
    // the system's number and text.
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND: return EIO;
    default: return 0;
  }
}

}  // namespace

int ErrnoFromWindows(unsigned long code) {
  const int known = KnownErrno(code);
  return known != 0 ? known : EIO;
}

std::string DescribeWindowsError(unsigned long code) {
  // Windows refuses names (":", "*", "?" ...) that POSIX allows: no errno says that.
  if (code == ERROR_INVALID_NAME) return "el nombre no es válido";
  if (const int known = KnownErrno(code); known != 0) return DescribeErrno(known);
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call stores the address of its own buffer in `text`, hence the cast
  // and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 alone, as there are no
  // arguments to fill them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string system = length > 0 ? Narrow(std::wstring_view(text, length)) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // System messages usually end in a full stop and a line break, which would look wrong inside the
  // parentheses.
  while (!system.empty() && (system.back() == '\n' || system.back() == '\r' || system.back() == ' ' ||
                             system.back() == '.')) {
    system.pop_back();
  }
  std::string out = "error del sistema " + std::to_string(code);
  if (!system.empty()) out += " (" + system + ")";
  return out;
}

}  // namespace platform
