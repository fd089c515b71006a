// A FileAccess for tests that makes one chosen write or flush point fail or stop the "process",
// after the fashion of a rollback journal's fault-injection tests: run an operation once to count
// its points, then once per point with the fault armed there.
//
// Points, counted from Arm(): every WriteAt, Truncate, Sync, Remove, SyncFolder and SyncFileSystem,
// and every Open
// in a mode that may create the file. Meant for small test files: a crash that loses unflushed
// data keeps a copy of every file it has seen.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/FileAccess.h"

namespace platform {

// Thrown by every operation from the crash point on: the process is to be taken as dead.
class SimulatedCrash : public FileError {
 public:
  SimulatedCrash() : FileError("caída simulada", 0) {}
};

class FaultyFileAccess final : public FileAccess {
 public:
  enum class Fault {
    kNone,
    kFailOnce,      // the point throws FileError (EIO) without effect; later points work
    kFailFromThen,  // the point and every later one throw FileError (EIO) without effect
    kCrash,         // the point stops the process: a write there lands half; nothing later does
    kCrashLosingUnflushed,  // as kCrash, and what was not flushed is lost: every file goes back
                            // to its content at its last Sync, and entries created or deleted
                            // since the last SyncFolder of their folder are undone
  };

  explicit FaultyFileAccess(FileAccess& base = RealFileAccess()) : base_(base) {}

  // Arms `fault` at the point numbered `point` (0 is the next one) and restarts the count.
  void Arm(Fault fault, size_t point);

  // The points passed since Arm() (or construction), each as "OPERATION PATH".
  const std::vector<std::string>& trace() const noexcept { return trace_; }

  bool crashed() const noexcept { return crashed_; }

  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode) override;
  bool Exists(const std::filesystem::path& path) override { return base_.Exists(path); }
  void Remove(const std::filesystem::path& path) override;
  void SyncFolder(const std::filesystem::path& folder) override;
  void SyncFileSystem(const std::filesystem::path& folder) override;

 private:
  friend class FaultyFile;
  enum class Action { kProceed, kFail, kCrash };

  // Counts one point; says what it must do.
  Action Point(const char* operation, const std::filesystem::path& path);
  // Throws SimulatedCrash when the process is already dead.
  void CheckAlive() const;
  // Marks the process dead (undoing unflushed effects when the fault asks so) and throws.
  [[noreturn]] void Die();
  // Remembers the flushed content of `path`, the first time it is seen.
  void Track(const std::filesystem::path& path);
  void Synced(const std::filesystem::path& path);

  FileAccess& base_;
  Fault fault_ = Fault::kNone;
  size_t armed_at_ = 0;
  size_t passed_ = 0;
  bool crashed_ = false;
  std::vector<std::string> trace_;
  std::map<std::string, std::vector<std::byte>> flushed_;  // content at the last Sync
  std::set<std::string> created_;                           // not yet made durable by SyncFolder
  std::map<std::string, std::vector<std::byte>> removed_;  // deleted, not yet durable
};

}  // namespace platform
