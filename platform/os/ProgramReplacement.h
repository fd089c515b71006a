// The replacement of the running program's own file by a package.
//
// On Windows the image of a running program can be renamed but neither deleted nor replaced, and
// no rename replaces it in one step: MoveFileExW refuses, and a POSIX-semantics rename
// (FileRenameInfoEx) deletes the file it replaces, which the system refuses while a view of it
// is mapped. Moving it aside and the new file in is two steps, and a kill between them would leave
// no program for the player to start. So the new file waits beside it under its staged name
// (TemporaryKind::kStaged), the program's name keeps the old file, and when the run ends a copy of
// the program (TemporaryKind::kSetAside, PID of the run) waits for the program to end and renames
// the staged file over it, a single rename of a file no longer in use. Whatever step a kill stops,
// the program's name holds the old file or the new one, a staged file left by a kill is put in
// place at the end of the next run, and the next run's cleanup removes the copy.
//
// On POSIX a rename replaces a running program in one step: nothing is ever staged, and both
// calls below do nothing.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

// The steps of the finishing inside these calls at which a fault-injection test stops the process.
enum class ReplacementStep {
  kCopyMade,        // the copy exists and has not been started
  kBeforeRename,    // in the copy, before its first rename of the staged file
  kAfterRename,     // in the copy: the new file is in place, the copy has not ended
};
using ReplacementHook = void (*)(ReplacementStep);

// Where the new content of `program` waits while `program` runs: its staged name in its folder.
std::filesystem::path StagedReplacement(const std::filesystem::path& program);

// Whether `file` is this process's own program file (the same file, whatever path names it).
bool IsThisProgram(const std::filesystem::path& file);

// To be called first by the program. When this process is the copy that finishes a replacement,
// puts the staged file in place (waiting, within bounds, for the program to end) and returns true:
// the process then ends at once. Otherwise returns false at once.
bool FinishReplacementIfFinisher(ReplacementHook hook = nullptr);

// To be called last by the program. When a staged replacement of its own file waits, makes the
// finishing copy of the program and starts it; returns its process id, else 0 (also when the copy
// cannot be made or started: the staged file then waits for the next run). Never throws.
uint32_t StartReplacementFinisher(ReplacementHook hook = nullptr);

}  // namespace platform
