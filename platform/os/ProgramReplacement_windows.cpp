#include "platform/os/ProgramReplacement.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/os/ProgramFolder.h"
#include "platform/os/TemporaryName.h"
#include "platform/os/WindowsHandle.h"
#include "platform/os/WindowsText.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The finishing copy waits this long for the program to end: a run ends within moments of
// starting it, and a copy that outlived a stuck program would only wait for nothing.
constexpr int kAttempts = 600;
constexpr DWORD kPauseMs = 50;

struct FileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const fs::path& file) {
  // No access but the attributes': a running program, a file open elsewhere, all can be asked.
  const WindowsHandle handle(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<fs::path> ThisProgramFile() noexcept {
  try {
    return ProgramFile();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

fs::path StagedReplacement(const fs::path& program) {
  return program.parent_path() / Widen(TemporaryName(TemporaryKind::kStaged, Narrow(program.filename().native())));
}

bool IsThisProgram(const fs::path& file) {
  const std::optional<fs::path> self = ThisProgramFile();
  if (!self) return false;
  const std::optional<FileIdentity> a = IdentityOf(file), b = IdentityOf(*self);
  return a && b && *a == *b;
}

bool FinishReplacementIfFinisher(ReplacementHook hook) {
  const std::optional<fs::path> self = ThisProgramFile();
  if (!self) return false;
  const std::optional<ParsedTemporary> parsed = ParseTemporaryName(Narrow(self->filename().native()));
  if (!parsed || parsed->kind != TemporaryKind::kSetAside) return false;
  const fs::path program = self->parent_path() / Widen(parsed->of);
  const fs::path staged = StagedReplacement(program);
  if (hook) hook(ReplacementStep::kBeforeRename);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (::MoveFileExW(staged.c_str(), program.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      if (hook) hook(ReplacementStep::kAfterRename);
      return true;
    }
    // Refused while the program still runs (this run's end, or a new run that started first:
    // that one starts a copy of its own when it ends). Anything else, a staged file already
    // put in place by another copy among them, ends the wait.
    const DWORD code = ::GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) return true;
    ::Sleep(kPauseMs);
  }
  return true;
}

uint32_t StartReplacementFinisher(ReplacementHook hook) {
  const std::optional<fs::path> self = ThisProgramFile();
  if (!self) return 0;
  if (::GetFileAttributesW(StagedReplacement(*self).c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  // A copy of this program, not the staged one: only code known to finish the replacement runs,
  // whatever program a package brought.
  const fs::path copy = self->parent_path() / Widen(TemporaryName(TemporaryKind::kSetAside, Narrow(self->filename().native()),
                                                                  std::to_string(::GetCurrentProcessId())));
  if (!::CopyFileW(self->c_str(), copy.c_str(), FALSE)) return 0;
  if (hook) hook(ReplacementStep::kCopyMade);
  std::wstring command = L"\"" + copy.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Detached and inheriting nothing: no console, and no handle of this run (its output among them)
  // is held open after it ends.
  if (!::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_NO_WINDOW,
                        nullptr, copy.parent_path().c_str(), &startup, &started)) {
    ::DeleteFileW(copy.c_str());
    return 0;
  }
  const WindowsHandle process(started.hProcess);
  const WindowsHandle thread(started.hThread);
  return static_cast<uint32_t>(started.dwProcessId);
}

}  // namespace platform
