/*
 * Wraps another file access and makes a chosen operation fail or simulate a crash. Operations that
 * change the disk, and flushes, pass through Point, which numbers and records them and decides
 * their outcome before the base is touched. For crashes that lose unflushed data, the object also
 * keeps a model of what is durable: flushed contents, names created and names removed since their
 * folder was last flushed. Die uses that model to put the disk back before throwing. After a
 * crash, further operations throw as well.
 */
#include "platform/FaultyFileAccess.h"

#include <cerrno>
#include <utility>

namespace platform {
// Forwards to the base file, asking the owner first. It holds a reference to the owner, which must
// therefore outlive each file it opened.
class FaultyFile final : public File {
 public:
  FaultyFile(FaultyFileAccess& owner, std::unique_ptr<File> base)
      : File(base->path()), owner_(owner), base_(std::move(base)) {}

  size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
    // Reads are not numbered as fault points, so adding one does not shift the position of an
    // armed fault; they only throw after a crash.
    owner_.CheckAlive();
    return base_->ReadAt(offset, out);
  }

  void WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    switch (owner_.Point("write", path())) {
      case FaultyFileAccess::Action::kProceed: base_->WriteAt(offset, data); return;
      case FaultyFileAccess::Action::kFail: throw MakeFileError("escribir en el archivo", path(), EIO);
      case FaultyFileAccess::Action::kCrash:
        // Half the data lands, rounded down: of 9 bytes, 4 are written. Under
        // kCrashLosingUnflushed, Die then overwrites even these with the last flushed contents.
        base_->WriteAt(offset, data.first(data.size() / 2));  // a torn write
        owner_.Die();
    }
  }

  uint64_t Size() override {
    owner_.CheckAlive();
    return base_->Size();
  }

  void Truncate(uint64_t size) override {
    switch (owner_.Point("truncate", path())) {
      case FaultyFileAccess::Action::kProceed: base_->Truncate(size); return;
      case FaultyFileAccess::Action::kFail: throw MakeFileError("recortar el archivo", path(), EIO);
      case FaultyFileAccess::Action::kCrash: owner_.Die();
    }
  }

  void Sync() override {
    switch (owner_.Point("sync", path())) {
      case FaultyFileAccess::Action::kProceed:
        base_->Sync();
        owner_.Synced(path());
        return;
      case FaultyFileAccess::Action::kFail:
        throw MakeFileError("volcar al disco el archivo", path(), EIO);
      case FaultyFileAccess::Action::kCrash: owner_.Die();
    }
  }

 private:
  FaultyFileAccess& owner_;
  std::unique_ptr<File> base_;
};

// Restarts the numbering at 0 and empties the trace, but does not clear crashed_ or the record of
// durable state.
void FaultyFileAccess::Arm(Fault fault, size_t point) {
  fault_ = fault;
  armed_at_ = point;
  passed_ = 0;
  trace_.clear();
}

FaultyFileAccess::Action FaultyFileAccess::Point(const char* operation,
                                                 const std::filesystem::path& path) {
  CheckAlive();
  const size_t index = passed_++;
  trace_.push_back(std::string(operation) + " " + path.string());
  // With point 2, the first two operations proceed and the third is hit. kFailOnce lets the fourth
  // proceed, while kFailFromThen fails it and those after it.
  const bool hit = fault_ == Fault::kFailFromThen ? index >= armed_at_ : index == armed_at_;
  if (!hit) return Action::kProceed;
  switch (fault_) {
    case Fault::kNone: return Action::kProceed;
    case Fault::kFailOnce:
    case Fault::kFailFromThen: return Action::kFail;
    case Fault::kCrash:
    case Fault::kCrashLosingUnflushed: return Action::kCrash;
  }
  return Action::kProceed;
}

void FaultyFileAccess::CheckAlive() const {
  if (crashed_) throw SimulatedCrash();
}

// Does not return, so callers need no break after it. The repairs go straight to base_, since
// going through this object's own methods would throw now that crashed_ is set.
void FaultyFileAccess::Die() {
  crashed_ = true;
  if (fault_ == Fault::kCrashLosingUnflushed) {
    for (const auto& name : created_) {
      if (base_.Exists(name)) base_.Remove(name);
      // Dropped here as well, or the last loop would create the file again.
      flushed_.erase(name);
    }
    // Removed files join the flushed ones, so the loop below recreates them with their saved
    // bytes.
    for (auto& [name, bytes] : removed_) flushed_[name] = std::move(bytes);
    for (const auto& [name, bytes] : flushed_) {
      auto file = base_.Open(name, OpenMode::kCreateTruncate);
      file->WriteAt(0, bytes);
    }
  }
  throw SimulatedCrash();
}

// Takes the state on disk at first sight as the durable one. It must run before the base opens or
// removes the file, because a truncating open would destroy the bytes to be saved.
void FaultyFileAccess::Track(const std::filesystem::path& path) {
  const std::string name = path.string();
  // A second open must not replace the saved contents with bytes that have not been flushed since.
  if (flushed_.count(name) || created_.count(name)) return;
  if (base_.Exists(path)) {
    auto file = base_.Open(path, OpenMode::kRead);
    flushed_[name] = ReadAll(*file);
  } else {
    flushed_[name] = {};
    created_.insert(name);
  }
}

// Makes contents durable, not the name: a new file stays in created_ until its folder is flushed,
// so a crash before that still deletes it.
void FaultyFileAccess::Synced(const std::filesystem::path& path) {
  if (fault_ != Fault::kCrashLosingUnflushed) return;
  flushed_[path.string()] = ReadAll(*base_.Open(path, OpenMode::kRead));
}

std::unique_ptr<File> FaultyFileAccess::Open(const std::filesystem::path& path, OpenMode mode) {
  const bool creating = mode == OpenMode::kReadWriteCreate || mode == OpenMode::kCreateTruncate ||
                        mode == OpenMode::kReadWriteCreateOwn;
  if (creating) {
    switch (Point("open", path)) {
      case Action::kProceed: break;
      case Action::kFail: throw MakeFileError("abrir el archivo", path, EIO);
      case Action::kCrash: Die();
    }
  } else {
    CheckAlive();
  }
  if (fault_ == Fault::kCrashLosingUnflushed) Track(path);
  return std::make_unique<FaultyFile>(*this, base_.Open(path, mode));
}

void FaultyFileAccess::Remove(const std::filesystem::path& path) {
  switch (Point("remove", path)) {
    case Action::kProceed: break;
    case Action::kFail: throw MakeFileError("borrar el archivo", path, EIO);
    case Action::kCrash: Die();
  }
  if (fault_ == Fault::kCrashLosingUnflushed) {
    Track(path);
    const std::string name = path.string();
    // A file whose creation was not yet durable needs no restoring. Otherwise its flushed bytes
    // are kept, since the deletion can be undone by a crash until the folder is flushed.
    if (created_.erase(name) == 0) {
      removed_[name] = std::move(flushed_[name]);
    }
    flushed_.erase(name);
  }
  base_.Remove(path);
}

void FaultyFileAccess::SyncFolder(const std::filesystem::path& folder) {
  switch (Point("syncfolder", folder)) {
    case Action::kProceed: break;
    case Action::kFail: throw MakeFileError("volcar al disco la carpeta", folder, EIO);
    case Action::kCrash: Die();
  }
  base_.SyncFolder(folder);
  // Matches direct children only, comparing paths as written: the folder must be spelled as in the
  // paths that were opened, without a trailing slash.
  const auto in_folder = [&](const std::string& name) {
    return std::filesystem::path(name).parent_path() == folder;
  };
  std::erase_if(created_, in_folder);
  std::erase_if(removed_, [&](const auto& entry) { return in_folder(entry.first); });
}

void FaultyFileAccess::SyncFileSystem(const std::filesystem::path& folder) {
  switch (Point("syncfs", folder)) {
    case Action::kProceed: break;
    case Action::kFail: throw MakeFileError("volcar al disco el sistema de archivos de", folder, EIO);
    case Action::kCrash: Die();
  }
  base_.SyncFileSystem(folder);
  // Everything seen so far is durable now: contents, creations and deletions.
  for (auto it = flushed_.begin(); it != flushed_.end();) {
    if (base_.Exists(it->first)) {
      // The iterator moves on before Synced runs, which replaces the saved bytes of the entry just
      // left.
      Synced((it++)->first);
    } else {
      it = flushed_.erase(it);
    }
  }
  created_.clear();
  removed_.clear();
}

}  // namespace platform
