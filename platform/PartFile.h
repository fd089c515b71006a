// A download's file while it arrives: a fresh hidden temporary beside its target, renamed to the
// target only when kept, removed in every other case. Not copyable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The temporary of a download of NAME is ".NAME" + kPartSuffix + kPartRandom letters and digits,
// so that the leftovers of an interrupted run can be told from every other file.
inline constexpr std::string_view kPartSuffix = ".part-";
inline constexpr size_t kPartRandom = 6;

class PartFile {
 public:
  // Creates the temporary beside `target`; ok() tells whether it could.
  explicit PartFile(const std::filesystem::path& target);
  // Removes the temporary unless Keep() renamed it.
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool ok() const noexcept { return handle_ != -1; }

  // Appends `piece`. Returns false when the write fails (Reason() says why).
  bool Write(std::string_view piece);

  // Closes the file and renames it to `target`, over any old file of that name; a new file's
  // permissions are those of any new file. Returns false (file removed) on failure.
  bool Keep(const std::filesystem::path& target);

  // Why the creation or the last write, close or rename failed ("" when none did), in Spanish.
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::filesystem::path name_;
  std::intptr_t handle_ = -1;  // descriptor or handle; -1 for none
  std::string reason_;
  bool kept_ = false;
};

}  // namespace platform
