/*
 * Finds a zip's end record by searching back from the end of the file, takes from it the central
 * directory's place and entry count, and parses every entry once before the reader can be used.
 * All later passes go through ZipFileEntries, which slides a buffer over the directory, so the
 * directory fields of ZipFile must be set before one is made. An entry's data is then found
 * through its local header and handed out in pieces, stored or inflated, while a byte count and a
 * CRC-32 run along. Those two totals are compared with the directory only after the last piece, so
 * a caller has unverified data until the read reports its end.
 */
#include "platform/zip/ZipFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace platform {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The sizes cover the fixed part of each record. Names, extra fields and comments follow it, with
// lengths given inside the fixed part.
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kZip64Extra = 0x0001;
constexpr uint16_t kAesMethod = 99;
constexpr size_t kBlock = 64 * 1024;
// An entry's data moves in pieces of up to this size, fewer reads and writes for a large file;
// a small entry's buffers are no larger than the entry.
constexpr size_t kDataBlock = 256 * 1024;
constexpr size_t kSmallestOutput = 4 * 1024;

// Little-endian fields of a record held in memory; every read is checked against its size.
class Fields {
 public:
  // Only a view: the bytes must outlive the object, which is why callers keep the vector in a
  // named variable beside it.
  explicit Fields(std::span<const std::byte> bytes) : bytes_(bytes) {}
  // Comparing count with what remains after `at`, rather than adding the two, keeps a huge offset
  // from wrapping round and passing.
  bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  uint64_t Get(size_t at, size_t count) const {
    if (!Has(at, count)) throw ZipFileError("un registro del paquete está cortado");
    uint64_t value = 0;
    // The lowest byte comes first: 50 4b 03 04 gives 0x04034b50, the local header signature. The
    // result holds 64 bits, so count must not exceed 8.
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[at + i]) << (8 * i);
    return value;
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(Get(at, 2)); }
  uint32_t U32(size_t at) const { return static_cast<uint32_t>(Get(at, 4)); }
  uint64_t U64(size_t at) const { return Get(at, 8); }
  std::span<const std::byte> Sub(size_t at, size_t count) const {
    if (!Has(at, count)) throw ZipFileError("un registro del paquete está cortado");
    return bytes_.subspan(at, count);
  }

 private:
  std::span<const std::byte> bytes_;
};

// The whole buffer is allocated before the read, so count must be bounded by the caller; the
// largest used here is the 65557-byte tail in FindDirectory. A short read is an error, never a
// shorter result.
std::vector<std::byte> ReadRange(File& file, uint64_t at, size_t count) {
  std::vector<std::byte> bytes(count);
  if (file.ReadAt(at, bytes) != count) throw ZipFileError("el archivo termina antes de lo esperado");
  return bytes;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<uint8_t>(s[i]);
    size_t n = 0;
    // `min` is the smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    uint32_t min = 0, cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence takes n + 1 bytes, so one cut off by the end of the string is refused before
    // s[i + k] could run past it.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// The name for a message: bytes that are no UTF-8 shown as "?".
std::string Shown(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Tries 1 to 4 bytes from here and keeps the shortest valid sequence. If none is valid, one
    // byte becomes "?" and the search resumes at the next: 'a', FF, 'b' gives "a?b".
    size_t n = 1;
    while (n <= 4 && i + n <= name.size() && !IsUtf8(std::string_view(name).substr(i, n))) ++n;
    if (n > 4 || i + n > name.size()) {
      out += '?';
    } else {
      out.append(name, i, n);
      i += n - 1;
    }
  }
  return out;
}

// Where the central directory lies and how many entries it holds.
struct Directory {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t end = 0;  // where the records that follow the directory begin
};

Directory FindDirectory(File& file, uint64_t file_size) {
  if (file_size < kEndSize) throw ZipFileError("no es un archivo zip");
  // The end record is the last thing in the file but for its comment of at most 65535 bytes.
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(file_size, kEndSize + 0xffff));
  const uint64_t tail_start = file_size - tail;
  const std::vector<std::byte> bytes = ReadRange(file, tail_start, tail);
  const Fields fields(bytes);
  std::optional<size_t> end;
  // Starts at the last position where a whole end record fits and walks back to 0. The signature
  // alone could also occur inside a comment, so the comment length must reach exactly to the end
  // of the file: with no comment, only the last 22 bytes can match.
  for (size_t at = tail - kEndSize + 1; at-- > 0;) {
    if (fields.U32(at) == kEndSignature && fields.U16(at + 20) == tail - kEndSize - at) {
      end = at;
      break;
    }
  }
  if (!end) throw ZipFileError("no es un archivo zip (no tiene el final del directorio central)");
  const size_t e = *end;
  Directory d;
  d.end = tail_start + e;
  uint64_t disk = fields.U16(e + 4), directory_disk = fields.U16(e + 6);
  uint64_t on_disk = fields.U16(e + 8);
  d.entries = fields.U16(e + 10);
  d.size = fields.U32(e + 12);
  d.offset = fields.U32(e + 16);
  // A field filled with ones means that its value did not fit and stands in the Zip64 record. One
  // such field is enough to take all the values from that record.
  if (d.entries == 0xffff || d.size == 0xffffffff || d.offset == 0xffffffff) {
    // Checked first because d.end is unsigned: subtracting the 20-byte locator from a smaller
    // offset would wrap.
    if (d.end < kEnd64LocatorSize) throw ZipFileError("falta el registro Zip64 del directorio central");
    const std::vector<std::byte> locator_bytes = ReadRange(file, d.end - kEnd64LocatorSize, kEnd64LocatorSize);
    const Fields locator(locator_bytes);
    if (locator.U32(0) != kEnd64LocatorSignature) throw ZipFileError("falta el registro Zip64 del directorio central");
    const uint64_t at = locator.U64(8);
    // The Zip64 record must fit whole before its locator. The first test makes the subtraction in
    // the second one valid.
    if (at > d.end - kEnd64LocatorSize || d.end - kEnd64LocatorSize - at < kEnd64Size) {
      throw ZipFileError("el registro Zip64 del directorio central está fuera del archivo");
    }
    const std::vector<std::byte> end64_bytes = ReadRange(file, at, kEnd64Size);
    const Fields end64(end64_bytes);
    if (end64.U32(0) != kEnd64Signature) throw ZipFileError("el registro Zip64 del directorio central está dañado");
    disk = end64.U32(16);
    directory_disk = end64.U32(20);
    on_disk = end64.U64(24);
    d.entries = end64.U64(32);
    d.size = end64.U64(40);
    d.offset = end64.U64(48);
    // The directory must now end before the Zip64 record, which comes ahead of the plain end
    // record, so the bounds check below uses the tighter limit.
    d.end = at;
  }
  if (disk != 0 || directory_disk != 0 || on_disk != d.entries) {
    throw ZipFileError("el paquete está repartido en varios discos");
  }
  // Written as a subtraction so that offset + size cannot overflow. A gap between the directory
  // and the record after it is accepted.
  if (d.offset > d.end || d.size > d.end - d.offset) {
    throw ZipFileError("el directorio central está fuera del archivo");
  }
  // Each entry takes at least 46 bytes, so 460 bytes of directory can hold at most 10. This ties
  // the count to the real file size before SharedLocalHeader reserves memory for that many
  // entries.
  if (d.entries > d.size / kDirectoryEntrySize) throw ZipFileError("el directorio central está cortado");
  return d;
}

// Replaces the fields that the directory marks as "in the Zip64 extra field" by their values there.
void ApplyZip64(const Fields& extra, ZipFileEntry& entry, bool need_size, bool need_compressed, bool need_offset) {
  size_t at = 0;
  // The extra field is a run of records, each a 2-byte id, a 2-byte length and that many bytes. A
  // tail shorter than 4 bytes is ignored, but a record running past the end throws.
  while (extra.Has(at, 4)) {
    const uint16_t id = extra.U16(at);
    const uint16_t length = extra.U16(at + 2);
    const Fields data(extra.Sub(at + 4, length));
    if (id == kZip64Extra) {
      // Only the marked values are present, packed in this fixed order. With size and offset
      // marked, size is at 0 and offset at 8; reading in another order would swap them.
      size_t field = 0;
      if (need_size) entry.size = data.U64(field), field += 8, need_size = false;
      if (need_compressed) entry.compressed_size = data.U64(field), field += 8, need_compressed = false;
      if (need_offset) entry.local_header = data.U64(field), need_offset = false;
      break;
    }
    at += 4 + static_cast<size_t>(length);
  }
  // A flag is cleared once its value is read, so one still set here means that no Zip64 record was
  // found.
  if (need_size || need_compressed || need_offset) {
    throw ZipFileError("la entrada " + Quoted(entry.name) + " no tiene su campo Zip64");
  }
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::optional<int64_t> ModificationTime(const Fields& extra, uint16_t dos_date, uint16_t dos_time) {
  constexpr uint16_t kExtendedTimestamp = 0x5455;
  for (size_t at = 0; extra.Has(at, 4);) {
    const uint16_t id = extra.U16(at);
    const uint16_t length = extra.U16(at + 2);
    // Unlike in ApplyZip64, a cut record only ends the search: the time is optional, and the DOS
    // fields can still supply it.
    if (!extra.Has(at + 4, length)) break;
    // Bit 0 of the flags byte says that a modification time follows it. The five bytes needed are
    // that flags byte and the 4-byte time.
    if (id == kExtendedTimestamp && length >= 5 && (extra.U16(at + 4) & 1) != 0) {
      // The stored time is signed, so moments before 1970 come out negative.
      return static_cast<int32_t>(extra.U32(at + 5));
    }
    at += 4 + static_cast<size_t>(length);
  }
  const unsigned month = (dos_date >> 5) & 0xf, day = dos_date & 0x1f;
  // A zeroed DOS date has month 0 and day 0 and so yields no time. DaysFromCivil relies on the
  // month lying in 1 to 12.
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const int64_t days = DaysFromCivil(1980 + (dos_date >> 9), month, day);
  // Hours take the top 5 bits, minutes the next 6, and the low 5 count two-second steps: 0x6B4A is
  // 13:26:20, or 48380 seconds.
  return days * 86400 + (dos_time >> 11) * 3600 + ((dos_time >> 5) & 0x3f) * 60 + (dos_time & 0x1f) * 2;
}

ZipEntryKind KindOf(const std::string& name, uint16_t made_by, uint32_t external, uint32_t& unix_mode) {
  const uint8_t host = static_cast<uint8_t>(made_by >> 8);
  constexpr uint8_t kUnix = 3, kMac = 19;
  // The upper half of the external attributes is a Unix mode only when the host byte names such a
  // system: 0x81A40000 then gives 0100644, a regular file. For other hosts 0 sends the choice to
  // the name and the DOS bit.
  unix_mode = (host == kUnix || host == kMac) ? external >> 16 : 0;
  switch (unix_mode & 0170000) {
    case 0040000: return ZipEntryKind::Folder;
    case 0120000: return ZipEntryKind::SymbolicLink;
    case 0100000:
    case 0: break;
    default: return ZipEntryKind::Special;
  }
  constexpr uint32_t kDosFolder = 0x10;
  const bool slash = !name.empty() && (name.back() == '/' || name.back() == '\\');
  // A trailing slash makes a folder even of an entry whose mode says regular file. The DOS folder
  // bit counts only when there is no Unix mode to go by.
  return slash || (unix_mode == 0 && (external & kDosFolder) != 0) ? ZipEntryKind::Folder : ZipEntryKind::File;
}

// The entry whose whole record (fixed part, name, extra field and comment) is `directory` from
// `at` on.
ZipFileEntry ParseEntry(const Fields& directory, size_t at) {
  ZipFileEntry entry;
  const uint16_t made_by = directory.U16(at + 4);
  const uint16_t flags = directory.U16(at + 8);
  entry.method = directory.U16(at + 10);
  const uint16_t dos_time = directory.U16(at + 12);
  const uint16_t dos_date = directory.U16(at + 14);
  entry.crc32 = directory.U32(at + 16);
  entry.compressed_size = directory.U32(at + 20);
  entry.size = directory.U32(at + 24);
  const uint16_t name_length = directory.U16(at + 28);
  const uint16_t extra_length = directory.U16(at + 30);
  const uint16_t comment_length = directory.U16(at + 32);
  const uint16_t disk = directory.U16(at + 34);
  const uint32_t external = directory.U32(at + 38);
  entry.local_header = directory.U32(at + 42);
  const std::span<const std::byte> name = directory.Sub(at + kDirectoryEntrySize, name_length);
  entry.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
  const Fields extra(directory.Sub(at + kDirectoryEntrySize + name_length, extra_length));
  // The result is dropped: the call is there to throw when the comment runs past the record.
  directory.Sub(at + kDirectoryEntrySize + name_length + extra_length, comment_length);

  constexpr uint16_t kEncrypted = 1 << 0, kStrongEncryption = 1 << 6, kUtf8 = 1 << 11;
  entry.utf8 = (flags & kUtf8) != 0;
  // Such a name would reach the disk as some other name (or none): refused on every platform.
  if (entry.utf8 && !IsUtf8(entry.name)) {
    throw ZipFileError("el nombre de la entrada " + Quoted(Shown(entry.name)) + " está marcado como UTF-8 y no lo es");
  }
  entry.encrypted = (flags & (kEncrypted | kStrongEncryption)) != 0 || entry.method == kAesMethod;
  // All three marks are taken from the raw 32-bit values before ApplyZip64 overwrites any of them.
  const bool need_size = entry.size == 0xffffffff;
  const bool need_compressed = entry.compressed_size == 0xffffffff;
  const bool need_offset = entry.local_header == 0xffffffff;
  if (need_size || need_compressed || need_offset) ApplyZip64(extra, entry, need_size, need_compressed, need_offset);
  if (disk != 0 && disk != 0xffff) throw ZipFileError("el paquete está repartido en varios discos");
  entry.kind = KindOf(entry.name, made_by, external, entry.unix_mode);
  entry.mtime = ModificationTime(extra, dos_date, dos_time);
  return entry;
}

}  // namespace

ZipFile::ZipFile(File& file) : file_(file), file_size_(file.Size()) {
  const Directory d = FindDirectory(file_, file_size_);
  directory_start_ = d.offset;
  directory_size_ = d.size;
  count_ = d.entries;
  // Every entry is parsed before any is used, so that a damaged directory is refused whole. Tools
  // write the local headers in directory order: while the offsets ascend no two can be equal, and
  // nothing needs to be kept.
  ZipFileEntries entries(*this);
  bool ascending = true;
  std::optional<uint64_t> last;
  for (ZipFileEntry entry; entries.Next(entry);) {
    // Strictly greater, so a repeated offset also clears the flag: 0, 100, 100 goes to the sorted
    // check, as does any directory out of order.
    ascending = ascending && (!last || entry.local_header > *last);
    last = entry.local_header;
  }
  if (auto shared = SharedLocalHeader(ascending)) throw ZipFileError(*shared);
}

// Two entries over one local header are one set of data under two names (or two sizes): refused,
// so that what the directory lists is what lands on disk. Only a directory out of order needs the
// offsets sorted; the names are looked up again for the message.
std::optional<std::string> ZipFile::SharedLocalHeader(bool ascending) const {
  // Past this point memory grows with the entry count, one pair of offset and index for each,
  // instead of staying at one buffer.
  if (ascending) return std::nullopt;
  std::vector<std::pair<uint64_t, uint64_t>> headers;
  headers.reserve(static_cast<size_t>(count_));
  {
    ZipFileEntries entries(*this);
    uint64_t index = 0;
    for (ZipFileEntry entry; entries.Next(entry);) headers.emplace_back(entry.local_header, index++);
  }
  // Pairs sort by offset and then by index, so equal offsets become neighbours and the message
  // names the two entries in directory order.
  std::sort(headers.begin(), headers.end());
  for (size_t i = 1; i < headers.size(); ++i) {
    if (headers[i].first != headers[i - 1].first) continue;
    std::string names[2];
    ZipFileEntries entries(*this);
    uint64_t index = 0;
    for (ZipFileEntry entry; entries.Next(entry); ++index) {
      if (index == headers[i - 1].second) names[0] = entry.name;
      if (index == headers[i].second) names[1] = entry.name;
    }
    return "las entradas " + Quoted(names[0]) + " y " + Quoted(names[1]) + " comparten una misma cabecera local";
  }
  return std::nullopt;
}

std::vector<ZipFileEntry> ZipFile::List() const {
  std::vector<ZipFileEntry> out;
  ZipFileEntries entries(*this);
  for (ZipFileEntry entry; entries.Next(entry);) out.push_back(std::move(entry));
  return out;
}

// Nothing is read here; the first Want fills the buffer. Each object has its own position, so
// several passes over one ZipFile do not disturb each other.
ZipFileEntries::ZipFileEntries(const ZipFile& zip)
    : file_(zip.file_), start_(zip.directory_start_), size_(zip.directory_size_), left_(zip.count_) {}

// Moves and may reallocate the buffer, so spans and Fields made over it earlier must not be used
// after a call. Unread bytes are kept.
void ZipFileEntries::Want(size_t count) {
  if (filled_ - pos_ >= count) return;
  // What is left of the buffer moves to its front; the rest comes from the file.
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.begin() + static_cast<std::ptrdiff_t>(filled_),
            buffer_.begin());
  filled_ -= pos_;
  pos_ = 0;
  // The buffer never shrinks and normally stays at 64 KiB. A record with three 65535-byte parts
  // needs 46 + 196605 = 196651 bytes and makes it grow.
  if (buffer_.size() < std::max(count, kBlock)) buffer_.resize(std::max(count, kBlock));
  // Limited to what is left of the directory, so bytes after it are never taken for an entry; a
  // record that would need them fails the check below.
  const size_t more = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - filled_, size_ - read_));
  ReadExactlyAt(file_, start_ + read_, std::span<std::byte>(buffer_.data() + filled_, more));
  read_ += more;
  filled_ += more;
  if (filled_ < count) throw ZipFileError("un registro del paquete está cortado");
}

bool ZipFileEntries::Next(ZipFileEntry& entry) {
  if (left_ == 0) return false;
  // The record is requested in three steps because its full length is known only from its fixed
  // part: signature, 46 fixed bytes, then the whole.
  Want(4);
  const auto record = [&](size_t count) { return Fields(std::span<const std::byte>(buffer_.data() + pos_, count)); };
  if (record(4).U32(0) != kDirectorySignature) throw ZipFileError("el directorio central está dañado");
  Want(kDirectoryEntrySize);
  const Fields fixed = record(kDirectoryEntrySize);
  const size_t whole = kDirectoryEntrySize + fixed.U16(28) + fixed.U16(30) + fixed.U16(32);
  // `fixed` may point at moved or freed bytes after this call, so `whole` is worked out first and
  // the record is viewed anew for ParseEntry.
  Want(whole);
  entry = ParseEntry(record(whole), 0);
  // The position and the count advance only after the entry has parsed.
  pos_ += whole;
  --left_;
  return true;
}

bool ZipFile::Read(const ZipFileEntry& entry, const ZipFileSink& sink) const {
  ZipFileData data(*this, entry);
  for (std::span<const std::byte> piece; data.Next(piece);) {
    // Stopping here skips the final size and CRC checks, so false says nothing about the data
    // already passed on. An empty entry never calls the sink.
    if (!sink(piece)) return false;
  }
  return true;
}

struct ZipFileData::Inflater {
  z_stream stream{};
  bool ready = false;
  // Negative window bits select raw deflate, the form zip uses, without zlib's own header and
  // checksum. `ready` keeps the destructor from ending a stream that never started.
  Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  // zlib's internal state points back to its z_stream, so a copy or a move to another address
  // would break it; the owner holds it by pointer.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

ZipFileData::ZipFileData(const ZipFile& zip, const ZipFileEntry& entry) : file_(zip.file_), entry_(entry) {
  const std::string name = Quoted(entry.name);
  if (entry.encrypted) throw ZipFileError("la entrada " + name + " está cifrada");
  if (entry.method != kZipStored && entry.method != kZipDeflated) {
    throw ZipFileError("la entrada " + name + " usa un método de compresión no admitido (" +
                       std::to_string(entry.method) + ")");
  }
  // The data of every entry lies before the directory.
  const uint64_t end = zip.directory_start_;
  // The first test must come first: with the header beyond the directory, the unsigned subtraction
  // would wrap and look like ample room.
  if (entry.local_header > end || end - entry.local_header < kLocalHeaderSize) {
    throw ZipFileError("la cabecera local de la entrada " + name + " está fuera del archivo");
  }
  const std::vector<std::byte> header_bytes = ReadRange(file_, entry.local_header, kLocalHeaderSize);
  const Fields header(header_bytes);
  if (header.U32(0) != kLocalSignature) throw ZipFileError("la cabecera local de la entrada " + name + " está dañada");
  // The lengths come from the local header itself, since its extra field may differ from the
  // directory's. A header at 0 with a 5-byte name and no extra field puts the data at 35.
  data_ = entry.local_header + kLocalHeaderSize + header.U16(26) + header.U16(28);
  if (data_ > end || entry.compressed_size > end - data_) {
    throw ZipFileError("los datos de la entrada " + name + " están fuera del archivo");
  }
  // Stored data is copied as it is, so the two sizes have to agree.
  if (entry.method == kZipStored && entry.compressed_size != entry.size) {
    throw ZipFileError("los datos de la entrada " + name + " están dañados");
  }
  in_.resize(static_cast<size_t>(std::min<uint64_t>(kDataBlock, entry.compressed_size)));
  crc_ = crc32(0, nullptr, 0);
  if (entry.method == kZipDeflated) {
    inflater_ = std::make_unique<Inflater>();
    if (!inflater_->ready) throw ZipFileError("no queda memoria");
    // Sized by the declared length within limits: 100 bytes get 4 KiB, 1 MiB gets 256 KiB. The
    // lower limit gives inflate room even for an empty entry, whose end marker must still be read.
    out_.resize(static_cast<size_t>(std::clamp<uint64_t>(entry.size, kSmallestOutput, kDataBlock)));
  }
}

// Defined here, where Inflater is complete, because the unique_ptr needs its full type to delete
// it.
ZipFileData::~ZipFileData() = default;

// Each call overwrites in_ from the front, so the previous block must be used up first. The count
// stops at compressed_size, which keeps the next entry's bytes out.
size_t ZipFileData::ReadBlock() {
  const size_t count = static_cast<size_t>(std::min<uint64_t>(in_.size(), entry_.compressed_size - consumed_));
  ReadExactlyAt(file_, data_ + consumed_, std::span<std::byte>(in_.data(), count));
  consumed_ += count;
  return count;
}

void ZipFileData::Deliver(std::span<const std::byte> piece) {
  produced_ += piece.size();
  // Tested before the piece reaches the caller, so a stream that inflates beyond its declared size
  // is stopped without handing out the excess.
  if (produced_ > entry_.size) throw ZipFileError(EntryLargerThanDeclared(entry_.name, entry_.size));
  crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
}

void ZipFileData::Finish() const {
  if (produced_ != entry_.size) throw ZipFileError(EntrySmallerThanDeclared(entry_.name, entry_.size));
  if (crc_ != entry_.crc32) {
    throw ZipFileError("la entrada " + Quoted(entry_.name) + " no coincide con su suma de control");
  }
}

bool ZipFileData::Next(std::span<const std::byte>& piece) {
  if (done_) return false;
  const bool more = entry_.method == kZipStored ? NextStored(piece) : NextDeflated(piece);
  if (!more) {
    done_ = true;
    // Runs once, when the data has ended, because only then are the byte count and the CRC
    // complete.
    Finish();
  }
  return more;
}

bool ZipFileData::NextStored(std::span<const std::byte>& piece) {
  if (consumed_ == entry_.compressed_size) return false;
  piece = std::span<const std::byte>(in_.data(), ReadBlock());
  Deliver(piece);
  return true;
}

bool ZipFileData::NextDeflated(std::span<const std::byte>& piece) {
  if (ended_) return false;
  z_stream& stream = inflater_->stream;
  for (;;) {
    // Refilled only when inflate has taken all its input, as ReadBlock would overwrite the rest.
    // The output buffer, by contrast, starts afresh on each round.
    if (stream.avail_in == 0 && consumed_ < entry_.compressed_size) {
      stream.avail_in = static_cast<uInt>(ReadBlock());
      stream.next_in = reinterpret_cast<Bytef*>(in_.data());
    }
    stream.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream.avail_out = static_cast<uInt>(out_.size());
    const int rc = inflate(&stream, Z_NO_FLUSH);
    const std::string damaged = "los datos de la entrada " + Quoted(entry_.name) + " están dañados";
    // Z_BUF_ERROR only means that this call made no progress, which the checks below sort out. Any
    // other code, such as a request for a preset dictionary, counts as damage.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw ZipFileError(damaged);
    const size_t count = out_.size() - stream.avail_out;
    // Recorded before the output is handed over: the last piece often arrives together with the
    // end marker, and the following call must then return false without calling inflate again.
    ended_ = rc == Z_STREAM_END;
    if (count > 0) {
      piece = std::span<const std::byte>(out_.data(), count);
      Deliver(piece);
      return true;
    }
    if (ended_) return false;
    // Nothing came out and nothing more can go in: the stream ends before its end marker.
    if (stream.avail_in == 0 && consumed_ == entry_.compressed_size) throw ZipFileError(damaged);
  }
}

}  // namespace platform
