// The zip reader on POSIX: the checks that need no zip library here, the reading itself in the
// module UpdaterZip.so beside the program, loaded at the first zip.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/os/FileAccess.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/RegularFile.h"
#include "platform/os/SharedLibrary.h"
#include "platform/zip/ZipFile.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipReaderModule.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHeaderBlock = 4 * 1024;
constexpr size_t kDataBlock = 64 * 1024;

// A zip without entries is its end record alone, which the library's reader does not take for a
// zip: recognise it here, so that an empty package reads like any other.
bool IsEmptyZip(const fs::path& zip) {
  constexpr size_t kEndRecord = 22;
  std::error_code ec;
  const uintmax_t size = fs::file_size(zip, ec);
  if (ec || size < kEndRecord || size > kEndRecord + 0xffff) return false;
  std::ifstream in(zip, std::ios::binary);
  uint8_t record[kEndRecord];
  if (!in.read(reinterpret_cast<char*>(record), kEndRecord)) return false;
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(record[at] | record[at + 1] << 8); };
  return std::memcmp(record, "PK\x05\x06", 4) == 0 && u16(8) == 0 && u16(10) == 0 &&
         u16(20) == size - kEndRecord;
}

class EmptyZipReader final : public ZipReader {
 public:
  ZipStep Next(ZipEntry&) override { return ZipStep::End; }
  ZipStep Read(std::span<const std::byte>&, uint64_t&) override { return ZipStep::End; }
  std::string Problem() const override { return {}; }
};

// The module's entry point, or null with the reason in `why`. Looked for beside the program only:
// code is never loaded from anywhere else. The module stays loaded for the rest of the process.
AbrirLectorZip EntryPoint(std::string& why) {
  static std::mutex mutex;
  static AbrirLectorZip entry = nullptr;
  static std::string failure;
  const std::lock_guard<std::mutex> lock(mutex);
  if (entry == nullptr && failure.empty()) {
    SharedLibrary module;
    const fs::path path = ProgramFolder() / UPDATER_ZIP_MODULE;
    std::string error;
    if (!module.Open(path, &error)) {
      failure = "no se pudo cargar " + std::string(UPDATER_ZIP_MODULE) + " (" + error + ")";
    } else if ((entry = reinterpret_cast<AbrirLectorZip>(module.Find(kAbrirLectorZip))) == nullptr) {
      failure = std::string(UPDATER_ZIP_MODULE) + " no tiene " + kAbrirLectorZip;
    }
  }
  why = failure;
  return entry;
}

}  // namespace

std::unique_ptr<ZipReader> OpenZipReader(const fs::path& zip, ZipReading reading, ZipOpenFailure& failure) {
  struct stat st {};
  if (::stat(zip.c_str(), &st) != 0) {
    failure = {errno == ENOENT ? ZipOpenFailure::Missing : ZipOpenFailure::CannotOpen, errno, {}};
    return nullptr;
  }
  // Opening a FIFO to read it would wait for a writer forever.
  if (!S_ISREG(st.st_mode)) {
    failure = {ZipOpenFailure::NotRegular, 0, DescribeNotRegular(st.st_mode)};
    return nullptr;
  }
  if (IsEmptyZip(zip)) return std::make_unique<EmptyZipReader>();
  // The library reads its way round what the Windows build's reader refuses (two entries over
  // one local header, an entry count the directory cannot hold, a name flagged as UTF-8 that is
  // not): the directory passes the same reading here first, so both builds judge a zip alike.
  if (reading == ZipReading::HeadersOnly) {
    try {
      const std::unique_ptr<File> file = RealFileAccess().Open(zip, OpenMode::kRead);
      const ZipFile directory(*file);
    } catch (const ZipFileError& e) {
      failure = {ZipOpenFailure::Damaged, 0, e.what()};
      return nullptr;
    } catch (const FileError& e) {
      failure = {ZipOpenFailure::CannotOpen, e.code(), {}};
      return nullptr;
    }
  }
  std::string why;
  const AbrirLectorZip abrir = EntryPoint(why);
  if (abrir == nullptr) {
    failure = {ZipOpenFailure::NoReader, 0, why};
    return nullptr;
  }
  std::unique_ptr<ZipReader> reader;
  if (!abrir(&zip, reading == ZipReading::HeadersOnly ? kHeaderBlock : kDataBlock, &reader, &failure)) return nullptr;
  return reader;
}

}  // namespace platform
