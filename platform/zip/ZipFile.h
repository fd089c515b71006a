// Reading zip packages on zlib: the central directory, each entry's local header, and the data of
// stored and deflated entries. It only reads and reports: which entries a package may hold, and
// what installing them means, is decided by its caller. Every length and offset read from the file
// is checked against the file before it is used; Zip64 records are read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/FileAccess.h"
#include "platform/zip/ZipReader.h"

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
  // The modification time, seconds since 1970 (UTC): from the extended timestamp when stored, else
  // the DOS date and time (taken as UTC); none when neither is.
  std::optional<int64_t> mtime;
};

// Receives an entry's data piece by piece. Returns false to stop reading.
using ZipFileSink = std::function<bool(std::span<const std::byte> piece)>;

// A package's central directory, checked whole when the reader is made and then read entry by
// entry (ZipFileEntries): memory does not grow with the number of entries.
class ZipFile {
 public:
  // Reads and checks the central directory of `file`, which must stay open while the reader is
  // used: every entry must parse, and no two entries may share a local header.
  // Throws ZipFileError when the file is not a zip or its directory is damaged, FileError when the
  // file cannot be read.
  explicit ZipFile(File& file);
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  // How many entries the directory holds.
  uint64_t count() const noexcept { return count_; }

  // Every entry, in directory order, held at once: for small packages (tests, tools). Throws as
  // ZipFileEntries::Next does.
  std::vector<ZipFileEntry> List() const;

  // Feeds the data of `entry` (one of entries()) to `sink`, in order, checked as it goes: the data
  // must lie inside the file, inflate to exactly `entry.size` bytes and match its CRC-32.
  // Returns true when the whole entry was read; false when the sink stopped it.
  // Throws ZipFileError for damaged data or an entry this reader cannot read (encrypted, or a method
  // other than stored and deflated), FileError when the file cannot be read.
  bool Read(const ZipFileEntry& entry, const ZipFileSink& sink) const;

 private:
  friend class ZipFileData;
  friend class ZipFileEntries;
  // Why two entries share a local header, when they do.
  std::optional<std::string> SharedLocalHeader(bool ascending) const;

  File& file_;
  uint64_t file_size_ = 0;
  uint64_t directory_start_ = 0;
  uint64_t directory_size_ = 0;
  uint64_t count_ = 0;
};

// The entries of a ZipFile, one after another in directory order, read a block at a time. Not
// copyable. REQUIRES: the ZipFile outlives it.
class ZipFileEntries {
 public:
  explicit ZipFileEntries(const ZipFile& zip);
  ZipFileEntries(const ZipFileEntries&) = delete;
  ZipFileEntries& operator=(const ZipFileEntries&) = delete;

  // The next entry into `entry`: true, or false after the last. Throws ZipFileError for a damaged
  // entry, FileError when the file cannot be read.
  bool Next(ZipFileEntry& entry);

 private:
  // Makes the next `count` bytes of the directory available at buffer_[pos_].
  void Want(size_t count);

  File& file_;
  uint64_t start_ = 0;     // the directory's offset in the file
  uint64_t size_ = 0;      // its length
  uint64_t read_ = 0;      // how much of it has been read into the buffer
  uint64_t left_ = 0;      // entries still to come
  std::vector<std::byte> buffer_;
  size_t pos_ = 0, filled_ = 0;
};

// The data of one entry, read piece by piece in order and checked as it goes, as ZipFile::Read
// does. Not copyable. REQUIRES: the ZipFile outlives it.
class ZipFileData {
 public:
  // Throws ZipFileError for an entry that cannot be read (see ZipFile::Read), FileError.
  ZipFileData(const ZipFile& zip, const ZipFileEntry& entry);
  ~ZipFileData();
  ZipFileData(const ZipFileData&) = delete;
  ZipFileData& operator=(const ZipFileData&) = delete;

  // The next piece: true with `piece` (valid until the next call), false once the whole entry has
  // been delivered and found whole. Throws ZipFileError for damaged data, FileError.
  bool Next(std::span<const std::byte>& piece);

 private:
  struct Inflater;
  bool NextStored(std::span<const std::byte>& piece);
  bool NextDeflated(std::span<const std::byte>& piece);
  void Deliver(std::span<const std::byte> piece);
  void Finish() const;
  size_t ReadBlock();

  File& file_;
  ZipFileEntry entry_;
  uint64_t data_ = 0;  // offset of the entry's data in the file
  uint64_t consumed_ = 0;
  uint64_t produced_ = 0;
  unsigned long crc_ = 0;
  bool done_ = false;   // delivered and checked
  bool ended_ = false;  // the deflated stream reached its end marker
  std::vector<std::byte> in_;
  std::vector<std::byte> out_;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace platform
