// Reading the entries of a zip package one after another: the part of an extraction that depends
// on the zip library. Each platform has one form of it (the build picks the file); the checks and
// the installation that use it are written once, in ModUnZip.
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

// A package open for reading, entry after entry in the order of its central directory. Not
// copyable; one object reads one package once, on one thread.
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

  // The library's own words on the last failure (may be English or empty).
  virtual std::string Problem() const = 0;
};

// Why a package could not be opened.
struct ZipOpenFailure {
  enum Kind { Missing, CannotOpen, NotRegular, Damaged, NoReader } kind;
  int error = 0;       // the system's error number for CannotOpen
  std::string detail;  // the library's words for Damaged; what the entry is for NotRegular; why
                       // the zip reading could not be loaded for NoReader
};

// What the reader will be used for: headers only (small reads, each header costs a seek), or
// headers and data in order (large reads, few system calls).
enum class ZipReading { HeadersOnly, WithData };

// Opens the package `zip`. A zip without entries opens and reads as ended at once.
// Returns the reader, or nullptr with `failure` filled in.
std::unique_ptr<ZipReader> OpenZipReader(const std::filesystem::path& zip, ZipReading reading,
                                         ZipOpenFailure& failure);

}  // namespace platform
