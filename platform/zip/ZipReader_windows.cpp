// Windows: the file API itself refuses what is no file on a disk.
#include "platform/zip/ZipReader.h"

namespace platform {

bool MayOpenPackage(const std::filesystem::path&, ZipOpenFailure&) { return true; }

}  // namespace platform
