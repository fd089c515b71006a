// Zip files written field by field by tests, so that each field can be made wrong, and deflated
// data made with zlib: for the zip reading of both builds (no zip library needed).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/zip/ZipFile.h"

namespace platform::testzip {

// A zip written field by field, so that each field can be made wrong.
struct Raw {
  std::string name = "a.txt";
  std::string data = "hola";  // the stored bytes (already compressed for method 8)
  uint16_t method = kZipStored;
  uint16_t flags = 0;
  uint64_t size = 4;
  std::optional<uint32_t> crc;  // the stored bytes' CRC when not given
};

inline uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// zip64: every size and offset in Zip64 records, as writers do for large packages.
inline std::string MakeZip(const std::vector<Raw>& entries, bool zip64 = false) {
  std::string out, directory;
  for (const Raw& r : entries) {
    const uint32_t crc = r.crc.value_or(Crc(r.data));
    const uint64_t offset = out.size();
    Put(out, 0x04034b50, 4);
    Put(out, 20, 2), Put(out, r.flags, 2), Put(out, r.method, 2), Put(out, 0, 4), Put(out, crc, 4);
    // Zip64 local headers carry both sizes in their own extra field, as the directory does.
    std::string local_extra;
    if (zip64) Put(local_extra, 1, 2), Put(local_extra, 16, 2), Put(local_extra, r.size, 8), Put(local_extra, r.data.size(), 8);
    Put(out, zip64 ? 0xffffffff : r.data.size(), 4), Put(out, zip64 ? 0xffffffff : r.size, 4);
    Put(out, r.name.size(), 2), Put(out, local_extra.size(), 2);
    out += r.name + local_extra + r.data;
    std::string extra;
    if (zip64) Put(extra, 1, 2), Put(extra, 24, 2), Put(extra, r.size, 8), Put(extra, r.data.size(), 8), Put(extra, offset, 8);
    Put(directory, 0x02014b50, 4);
    Put(directory, 20, 2), Put(directory, 20, 2), Put(directory, r.flags, 2), Put(directory, r.method, 2);
    Put(directory, 0, 4), Put(directory, crc, 4);
    Put(directory, zip64 ? 0xffffffff : r.data.size(), 4), Put(directory, zip64 ? 0xffffffff : r.size, 4);
    Put(directory, r.name.size(), 2), Put(directory, extra.size(), 2), Put(directory, 0, 2);
    Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 4), Put(directory, zip64 ? 0xffffffff : offset, 4);
    directory += r.name + extra;
  }
  const uint64_t start = out.size();
  out += directory;
  if (zip64) {
    const uint64_t end64 = out.size();
    Put(out, 0x06064b50, 4), Put(out, 44, 8), Put(out, 45, 2), Put(out, 45, 2), Put(out, 0, 4), Put(out, 0, 4);
    Put(out, entries.size(), 8), Put(out, entries.size(), 8), Put(out, directory.size(), 8), Put(out, start, 8);
    Put(out, 0x07064b50, 4), Put(out, 0, 4), Put(out, end64, 8), Put(out, 1, 4);
  }
  Put(out, 0x06054b50, 4), Put(out, 0, 2), Put(out, 0, 2);
  Put(out, zip64 ? 0xffff : entries.size(), 2), Put(out, zip64 ? 0xffff : entries.size(), 2);
  Put(out, zip64 ? 0xffffffff : directory.size(), 4), Put(out, zip64 ? 0xffffffff : start, 4);
  Put(out, 0, 2);
  return out;
}

inline std::string Deflated(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace platform::testzip
