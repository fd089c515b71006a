// The parts of AtomicFile.h that both platforms share.
#include "platform/AtomicFile.h"

#include <cctype>

#include "platform/CaseInsensitivePath.h"
#include "platform/RegularFile.h"

namespace platform {

bool IsReplacementTemporary(std::string_view name, std::string_view target) {
  // "." + target + kTemporarySuffix + kTemporaryRandom letters and digits.
  constexpr size_t kRandom = kTemporaryRandom;
  // For target "a.txt" the fixed part is 1 + 5 + 5 = 11 characters, so only a 17-character name
  // passes; the length test also keeps the substr calls below in range.
  const size_t fixed = 1 + target.size() + kTemporarySuffix.size();
  if (name.size() != fixed + kRandom || name[0] != '.') return false;
  if (!EqualsIgnoringCase(name.substr(1, target.size()), target)) return false;
  // Unlike the target's part, the suffix must match in case too.
  if (name.substr(1 + target.size(), kTemporarySuffix.size()) != kTemporarySuffix) return false;
  for (char c : name.substr(fixed)) {
    // The cast is needed because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  return ReadRegularFile(path, bytes) == ReadResult::kRead;
}

}  // namespace platform
