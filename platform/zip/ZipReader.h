// Reading the entries of a zip package one after another, on our own container reading (ZipFile,
// on zlib) on every platform, so that both builds judge a package alike; only the opening of the
// file has a form per platform. The checks and the installation that use it are in ModUnZip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

enum class ZipEntryKind { File, Folder, SymbolicLink, HardLink, Special };

// One entry's header as the package stores it.
struct ZipEntry {
  std::string name;  // the stored name, byte for byte ("/" or "\" between folders)
  ZipEntryKind kind = ZipEntryKind::File;
  uint32_t mode = 0644;  // stored permission bits (07777)
  uint64_t size = 0;     // uncompressed size
  bool encrypted = false;
  std::optional<int64_t> mtime;  // stored modification time, seconds since 1970 (UTC)
};

enum class ZipStep { Ok, End, Failed };

// Why an entry's data are refused when they inflate to more, or fewer, bytes than its header
// declares: the same words from every reader and from the extraction's own count.
inline std::string EntryLargerThanDeclared(const std::string& name, uint64_t size) {
  return "la entrada \"" + name + "\" ocupa más de los " + std::to_string(size) + " bytes que declara";
}
inline std::string EntrySmallerThanDeclared(const std::string& name, uint64_t size) {
  return "la entrada \"" + name + "\" no ocupa los " + std::to_string(size) + " bytes que declara";
}

// A package open for reading, entry after entry in the order of its central directory, which is
// never held whole: memory does not grow with the number of entries. Not copyable; used on one
// thread.
class ZipReader {
 public:
  virtual ~ZipReader() = default;
  ZipReader() = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Reads the next entry's header into `entry`. Returns Ok, End after the last entry, or Failed
  // when the package is damaged (Problem() says how).
  virtual ZipStep Next(ZipEntry& entry) = 0;

  // Reads the next piece of the current entry's data: Ok with `piece` (valid until the next call)
  // and the piece's offset in the file, End after the last piece, Failed when the data is damaged
  // (a checksum or size that does not match included).
  // REQUIRES: the last Next() returned Ok for a File entry.
  virtual ZipStep Read(std::span<const std::byte>& piece, uint64_t& offset) = 0;

  // Starts again before the first entry: the next Next() reads it.
  virtual void Rewind() = 0;

  // The reading's own words on the last failure (may be empty).
  virtual std::string Problem() const = 0;
};

// Why a package could not be opened.
struct ZipOpenFailure {
  enum Kind { Missing, CannotOpen, NotRegular, Damaged } kind;
  int error = 0;       // the system's error number for CannotOpen
  std::string detail;  // what is wrong with the package for Damaged; what the entry is for
                       // NotRegular
};

// Opens the package `zip` and checks its central directory whole. A zip without entries opens and
// reads as ended at once. Returns the reader, or nullptr with `failure` filled in.
std::unique_ptr<ZipReader> OpenZipReader(const std::filesystem::path& zip, ZipOpenFailure& failure);

// The platform's look at `zip` before it is opened: false with `failure` filled in when it is
// missing or must not be opened (on POSIX what is not a regular file: a FIFO would wait for ever).
bool MayOpenPackage(const std::filesystem::path& zip, ZipOpenFailure& failure);

}  // namespace platform
