// The target folder's operations on Windows, on the wide-character file API. Folders are kept by
// their full paths; each is checked when it is reached, and one that is a reparse point (a link or
// junction) is never entered, so nothing leads outside the target folder.
#include <windows.h>
// TargetFolder has a method of this name; the SDK's macro would rename it.
#undef CreateFile

#include <cerrno>
#include <string>
#include <vector>

#include "platform/zip/TargetFolder.h"
#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramReplacement.h"
#include "platform/os/TemporaryName.h"
#include "platform/os/WindowsFileIo.h"
#include "platform/os/WindowsHandle.h"
#include "platform/os/WindowsText.h"

namespace platform {
namespace {

int LastError() { return ErrnoFromWindows(::GetLastError()); }

// The file name of this program, or "" when it cannot be told.
std::string ThisProgramName() {
  try {
    return Narrow(ProgramFile().filename().native());
  } catch (const std::exception&) {
    return {};
  }
}

// Names that Windows takes for something else than a file of the folder: devices ("CON",
// "nul.txt"), streams of another file ("a:b"), and names it would silently shorten ("a.", "a ").
bool Unsafe(std::string_view name) {
  if (name.find_first_of(":<>\"|?*") != std::string_view::npos) return true;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return true;
  }
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return true;
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

FILETIME FromUnixTime(int64_t seconds) {
  // FILETIME counts 100 ns steps from 1601-01-01.
  const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

class WindowsFile final : public TargetFile {
 public:
  explicit WindowsFile(WindowsHandle handle) : handle_(std::move(handle)), io_(handle_.get()) {}

  int Write(std::span<const std::byte> data, uint64_t offset) override {
    while (!data.empty()) {
      const DWORD count = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
      DWORD written = 0;
      if (!io_.WriteAt(offset, data.data(), count, written)) return LastError();
      data = data.subspan(written);
      offset += written;
    }
    return 0;
  }

  // Windows keeps no permission bits: `exact_mode` has nothing to set.
  int Finish(std::optional<int64_t> mtime, std::optional<uint32_t>) override {
    if (mtime && *mtime >= -11644473600LL) {
      const FILETIME time = FromUnixTime(*mtime);
      // A file system without stored times still holds the whole data: not a failure.
      ::SetFileTime(handle_.get(), nullptr, nullptr, &time);
    }
    return handle_.Close() ? 0 : LastError();
  }

 private:
  WindowsHandle handle_;
  WindowsFileIo io_;
};

class WindowsTargetFolder final : public TargetFolder {
 public:
  explicit WindowsTargetFolder(std::filesystem::path root) { folders_.push_back(std::move(root)); }

  int Look(FolderId folder, std::string_view name, NodeInfo& info) override {
    std::filesystem::path path;
    if (int error = Path(folder, name, path)) return error;
    if (Unsafe(name)) {
      info = {NodeKind::Other, 0};
      return 0;
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        info = {NodeKind::Missing, 0};
        return 0;
      }
      return ErrnoFromWindows(code);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      info = {NodeKind::Link, 0777};
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      info = {NodeKind::Folder, 0777};
    } else {
      info = {NodeKind::File, (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u};
    }
    return 0;
  }

  int List(FolderId folder, const std::function<void(std::string_view)>& each) override {
    if (folder >= folders_.size()) return EINVAL;
    const std::filesystem::path pattern = folders_[folder] / L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
      return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
    }
    int error = 0;
    do {
      const std::wstring_view name(found.cFileName);
      if (name != L"." && name != L"..") each(Narrow(name));
    } while (::FindNextFileW(search, &found));
    if (::GetLastError() != ERROR_NO_MORE_FILES) error = LastError();
    ::FindClose(search);
    return error;
  }

  int OpenFolder(FolderId parent, std::string_view name, FolderId& child) override {
    std::filesystem::path path;
    if (int error = Path(parent, name, path)) return error;
    if (Unsafe(name)) return ENOTDIR;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
    return Add(std::move(path), child);
  }

  int MakeFolder(FolderId parent, std::string_view name, FolderId& child) override {
    std::filesystem::path path;
    if (int error = Path(parent, name, path)) return error;
    if (Unsafe(name)) return EINVAL;
    if (!::CreateDirectoryW(path.c_str(), nullptr)) return LastError();
    return Add(std::move(path), child);
  }

  int RemoveFolder(FolderId parent, std::string_view name) override {
    std::filesystem::path path;
    if (int error = Path(parent, name, path)) return error;
    return ::RemoveDirectoryW(path.c_str()) ? 0 : LastError();
  }

  int CreateFile(FolderId folder, std::string_view name, uint32_t, std::unique_ptr<TargetFile>& file) override {
    std::filesystem::path path;
    if (int error = Path(folder, name, path)) return error;
    if (Unsafe(name)) return EINVAL;
    WindowsHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) return LastError();
    file = std::make_unique<WindowsFile>(std::move(handle));
    return 0;
  }

  int Replace(FolderId folder, std::string_view from, std::string_view to) override {
    std::filesystem::path source, target;
    if (int error = Path(folder, from, source)) return error;
    if (int error = Path(folder, to, target)) return error;
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(source.c_str(), target.c_str(), kFlags)) {
      // Put in place at once: a version of it still staged from an earlier run is older.
      if (EqualsIgnoringCase(to, ThisProgramName())) ::DeleteFileW(StagedReplacement(target).c_str());
      return 0;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) return ErrnoFromWindows(code);
    // This very program: its new version waits under its staged name, put in place when the run
    // has ended (ProgramReplacement.h), so that its name never goes without a program.
    if (IsThisProgram(target)) {
      return ::MoveFileExW(source.c_str(), StagedReplacement(target).c_str(), kFlags) ? 0 : LastError();
    }
    // Another running program cannot be replaced, but it can be renamed: the old one moves aside
    // (its name is free for a moment; a kill then leaves the package to be installed again by the
    // next run) and goes when it is no longer in use.
    const std::filesystem::path aside =
        target.parent_path() / Widen(TemporaryName(TemporaryKind::kSetAside, Narrow(target.filename().native()),
                                                   std::to_string(::GetCurrentProcessId())));
    if (!::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) return ErrnoFromWindows(code);
    if (!::MoveFileExW(source.c_str(), target.c_str(), kFlags)) {
      const int error = LastError();
      ::MoveFileExW(aside.c_str(), target.c_str(), 0);
      return error;
    }
    if (!::DeleteFileW(aside.c_str())) ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return 0;
  }

  int RemoveFile(FolderId folder, std::string_view name) override {
    std::filesystem::path path;
    if (int error = Path(folder, name, path)) return error;
    return ::DeleteFileW(path.c_str()) ? 0 : LastError();
  }

 private:
  int Path(FolderId folder, std::string_view name, std::filesystem::path& path) const {
    if (folder >= folders_.size()) return EINVAL;
    path = folders_[folder] / Widen(name);
    return 0;
  }

  int Add(std::filesystem::path path, FolderId& child) {
    child = static_cast<FolderId>(folders_.size());
    folders_.push_back(std::move(path));
    return 0;
  }

  std::vector<std::filesystem::path> folders_;
};

}  // namespace

std::unique_ptr<TargetFolder> OpenTargetFolder(const std::filesystem::path& path, int& error) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastError();
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = ENOTDIR;
    return nullptr;
  }
  error = 0;
  return std::make_unique<WindowsTargetFolder>(path);
}

}  // namespace platform
