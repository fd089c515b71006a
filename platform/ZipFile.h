// Reading zip packages on zlib: the central directory, each entry's local header, and the data of
// stored and deflated entries. It only reads and reports: which entries a package may hold, and
// what installing them means, is decided by its caller. Every length and offset read from the file
// is checked against the file before it is used; Zip64 records are read.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/ZipReader.h"

namespace platform {

// A damaged package, or one that is not a zip. what() says in Spanish what is wrong with it
// ("falta el directorio central", "la entrada \"a.txt\" no coincide con su suma de control"...).
class ZipFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compression methods this reader inflates.
inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;

// One entry, as the central directory describes it.
struct ZipFileEntry {
  std::string name;          // the stored name, byte for byte
  bool utf8 = false;         // the name is flagged as UTF-8
  ZipEntryKind kind = ZipEntryKind::File;
  uint32_t unix_mode = 0;    // the stored Unix type and permission bits, 0 when none are stored
  bool encrypted = false;    // traditional, strong or AES encryption
  uint16_t method = 0;       // compression method
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_header = 0;  // offset of the local header in the file
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
};

// Receives an entry's data piece by piece. Returns false to stop reading.
using ZipFileSink = std::function<bool(std::span<const std::byte> piece)>;

class ZipFile {
 public:
  // Reads the central directory of `file`, which must stay open while the reader is used.
  // Throws ZipFileError when the file is not a zip or its directory is damaged, FileError when the
  // file cannot be read.
  explicit ZipFile(File& file);
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  // Every entry, in directory order.
  const std::vector<ZipFileEntry>& entries() const noexcept { return entries_; }

  // Feeds the data of `entry` (one of entries()) to `sink`, in order, checked as it goes: the data
  // must lie inside the file, inflate to exactly `entry.size` bytes and match its CRC-32.
  // Returns true when the whole entry was read; false when the sink stopped it.
  // Throws ZipFileError for damaged data or an entry this reader cannot read (encrypted, or a method
  // other than stored and deflated), FileError when the file cannot be read.
  bool Read(const ZipFileEntry& entry, const ZipFileSink& sink) const;

 private:
  File& file_;
  uint64_t file_size_ = 0;
  uint64_t directory_start_ = 0;
  std::vector<ZipFileEntry> entries_;
};

}  // namespace platform
