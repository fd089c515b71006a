#include "platform/os/ProgramReplacement.h"

#include <sys/stat.h>

#include "platform/os/ProgramFolder.h"
#include "platform/os/TemporaryName.h"

namespace platform {

std::filesystem::path StagedReplacement(const std::filesystem::path& program) {
  return program.parent_path() / TemporaryName(TemporaryKind::kStaged, program.filename().string());
}

bool IsThisProgram(const std::filesystem::path& file) {
  struct stat a {}, b {};
  return ::stat(file.c_str(), &a) == 0 && ::stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A rename replaces a running program here: there is never a staged file to finish.
bool FinishReplacementIfFinisher(ReplacementHook) { return false; }

uint32_t StartReplacementFinisher(ReplacementHook) { return 0; }

}  // namespace platform
