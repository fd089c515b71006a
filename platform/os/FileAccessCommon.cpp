// The parts of FileAccess.h that both platforms share.
#include "platform/os/FileAccess.h"

#include "platform/os/ErrnoText.h"
#include "platform/os/PathText.h"

namespace platform {
namespace {

// The reasons a user of the updater may meet, in Spanish; others keep the system's own text.
std::string Reason(int code) {
  return code == 0 ? "el archivo termina antes de lo esperado" : DescribeErrno(code);
}

}  // namespace

FileError MakeFileError(std::string_view action, const std::filesystem::path& path, int code) {
  return FileError("no se pudo " + std::string(action) + " " + PathText(path) + ": " + Reason(code), code);
}

std::vector<std::byte> ReadAll(File& file) {
  std::vector<std::byte> bytes(file.Size());
  ReadExactlyAt(file, 0, bytes);
  return bytes;
}

void ReadExactlyAt(File& file, uint64_t offset, std::span<std::byte> out) {
  if (file.ReadAt(offset, out) != out.size()) throw MakeFileError("leer el archivo", file.path(), 0);
}

}  // namespace platform
