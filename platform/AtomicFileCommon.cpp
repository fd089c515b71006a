// The parts of AtomicFile.h that both platforms share.
#include "platform/AtomicFile.h"

#include "platform/RegularFile.h"

namespace platform {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  return ReadRegularFile(path, bytes) == ReadResult::kRead;
}

}  // namespace platform
