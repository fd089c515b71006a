#include "platform/os/Shell.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/os/WindowsHandle.h"
#include "platform/os/WindowsText.h"

namespace platform {

int Shell(const std::filesystem::path& path, const std::filesystem::path& carpeta, int windowStyle) {
  // The program's own name, quoted, is its whole command line: a path with spaces stays one word.
  std::wstring command = L"\"" + path.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, carpeta.c_str(),
                        &startup, &started)) {
    throw std::runtime_error("No se pudo iniciar " + Narrow(path.native()) + ": " +
                             DescribeWindowsError(::GetLastError()) + ".");
  }
  const WindowsHandle process(started.hProcess);
  const WindowsHandle thread(started.hThread);
  return static_cast<int>(started.dwProcessId);
}

}  // namespace platform
