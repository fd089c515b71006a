/*
 * Checks ZipFile against two kinds of package: ones written by testzip::WriteZip, and ones that
 * MakeZip lays out byte by byte from Raw entries. The second kind lets a test set a field wrongly
 * or overwrite bytes at a known offset. Each package is held in a MemoryFile, opened by a ZipFile
 * and read through the Read helper. Damage to the directory must show when the reader is
 * constructed, damage to an entry only when its data is read.
 */
#include "platform/ZipFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/MemoryFile.h"
#include "platform/TempFolder.h"
#include "platform/TestZip.h"

namespace platform {
namespace {

using testzip::Item;
using namespace std::string_literals;

// Collects the pieces the sink receives into one string. A ZipFileError passes through to the
// caller, which RefusesDamage relies on.
std::string Read(const ZipFile& reader, const ZipFileEntry& entry) {
  std::string out;
  EXPECT_TRUE(reader.Read(entry, [&](std::span<const std::byte> piece) {
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  }));
  return out;
}

std::string Bytes(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes));
  return bytes;
}

// Zips as other tools write them.
TEST(ZipFile, ReadsWhatLibarchiveWrites) {
  TempFolder dir;
  // Random picks among four letters carry about two bits per byte, so the data shrinks but stays
  // long enough to arrive in several pieces. The fixed seed makes each run the same.
  std::string big(300 * 1024, '\0');
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>('a' + random() % 4);  // compressible, several blocks
  const auto zip = dir.path() / "p.zip";
  testzip::WriteZip(zip, {{"Graficos/", 'd', ""}, {"Graficos/a.txt", 'f', "hola"}, {"vacío.txt", 'f', ""},
                          {"big.bin", 'f', big}, {"enlace", 'l', "a.txt"}, {"dev", 'c', ""},
                          {"latin1-\xe9.txt", 'f', "x", 0644, false}});
  // The reader keeps a reference to the file, so the file is declared first and outlives it.
  MemoryFile file(Bytes(zip));
  const ZipFile reader(file);
  const auto& e = reader.entries();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].name, "Graficos/");
  EXPECT_EQ(e[0].kind, ZipEntryKind::Folder);
  EXPECT_EQ(e[1].kind, ZipEntryKind::File);
  EXPECT_EQ(e[1].unix_mode & 0777, 0644u);
  EXPECT_EQ(Read(reader, e[1]), "hola");
  EXPECT_EQ(e[1].mtime, 1'600'000'000);
  EXPECT_EQ(e[2].name, "vacío.txt");
  EXPECT_TRUE(e[2].utf8);
  EXPECT_EQ(Read(reader, e[2]), "");
  EXPECT_EQ(e[3].method, kZipDeflated);
  EXPECT_LT(e[3].compressed_size, e[3].size);
  EXPECT_EQ(Read(reader, e[3]), big);
  EXPECT_EQ(e[4].kind, ZipEntryKind::SymbolicLink);
  EXPECT_EQ(e[5].kind, ZipEntryKind::Special);
  // The byte 0xE9 alone is not valid UTF-8: the name must come back unconverted and without the
  // UTF-8 flag.
  EXPECT_EQ(e[6].name, "latin1-\xe9.txt");
  EXPECT_FALSE(e[6].utf8);
}

TEST(ZipFile, ASinkThatStopsEndsTheRead) {
  TempFolder dir;
  const auto zip = dir.path() / "p.zip";
  testzip::WriteZip(zip, {{"a.txt", 'f', std::string(200 * 1024, 'x')}});
  MemoryFile file(Bytes(zip));
  const ZipFile reader(file);
  int pieces = 0;
  // The first call makes pieces 1, and 1 < 1 is false, so the sink stops at once. A count still at
  // 1 afterwards shows that it was not called again.
  EXPECT_FALSE(reader.Read(reader.entries()[0], [&](std::span<const std::byte>) { return ++pieces < 1; }));
  EXPECT_EQ(pieces, 1);
}

// A zip written field by field, so that each field can be made wrong.
struct Raw {
  std::string name = "a.txt";
  std::string data = "hola";  // the stored bytes (already compressed for method 8)
  uint16_t method = kZipStored;
  uint16_t flags = 0;
  uint64_t size = 4;
  std::optional<uint32_t> crc;  // the stored bytes' CRC when not given
};

uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Appends the low `bytes` bytes of `value`, lowest first, as zip stores numbers: 0x04034b50 in 4
// bytes becomes 50 4B 03 04, which starts with "PK".
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// zip64: every size and offset in Zip64 records, as writers do for large packages.
std::string MakeZip(const std::vector<Raw>& entries, bool zip64 = false) {
  std::string out, directory;
  for (const Raw& r : entries) {
    const uint32_t crc = r.crc.value_or(Crc(r.data));
    // The directory record and its Zip64 field must point at this entry's local header, so its
    // offset is taken before anything is appended.
    const uint64_t offset = out.size();
    Put(out, 0x04034b50, 4);
    Put(out, 20, 2), Put(out, r.flags, 2), Put(out, r.method, 2), Put(out, 0, 4), Put(out, crc, 4);
    Put(out, r.data.size(), 4), Put(out, r.size, 4), Put(out, r.name.size(), 2), Put(out, 0, 2);
    out += r.name + r.data;
    std::string extra;
    // Extra field 1 with 24 bytes of data: size, compressed size and offset, 8 bytes each and in
    // that order. They replace the three directory fields set to 0xffffffff below.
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
    // The 44 is the length of the record after its first 12 bytes (signature and this length
    // field): 56 - 12.
    Put(out, 0x06064b50, 4), Put(out, 44, 8), Put(out, 45, 2), Put(out, 45, 2), Put(out, 0, 4), Put(out, 0, 4);
    Put(out, entries.size(), 8), Put(out, entries.size(), 8), Put(out, directory.size(), 8), Put(out, start, 8);
    // The locator, which gives the offset of the Zip64 end record just written.
    Put(out, 0x07064b50, 4), Put(out, 0, 4), Put(out, end64, 8), Put(out, 1, 4);
  }
  Put(out, 0x06054b50, 4), Put(out, 0, 2), Put(out, 0, 2);
  // All ones in a field sends the reader to the Zip64 end record for the real value.
  Put(out, zip64 ? 0xffff : entries.size(), 2), Put(out, zip64 ? 0xffff : entries.size(), 2);
  Put(out, zip64 ? 0xffffffff : directory.size(), 4), Put(out, zip64 ? 0xffffffff : start, 4);
  Put(out, 0, 2);
  return out;
}

std::string Deflated(const std::string& data) {
  z_stream s{};
  // Negative window bits give raw deflate data without the zlib header and trailer, the form a zip
  // entry holds.
  deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
  // complete; the string is cut to the real length afterwards.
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

TEST(ZipFile, ReadsZip64RecordsAndAnEmptyZip) {
  // The first entry is Raw's default. The second gives size and CRC of the plain text, 6 bytes
  // since "ó" takes two in UTF-8, because the default CRC would cover the deflated bytes.
  MemoryFile zip64(MakeZip({{}, {"b.txt", Deflated("adiós"), kZipDeflated, 0, 6, Crc("adiós")}}, true));
  const ZipFile reader(zip64);
  ASSERT_EQ(reader.entries().size(), 2u);
  EXPECT_EQ(Read(reader, reader.entries()[0]), "hola");
  EXPECT_EQ(Read(reader, reader.entries()[1]), "adiós");

  MemoryFile empty(MakeZip({}));
  EXPECT_TRUE(ZipFile(empty).entries().empty());
}

// Packages damaged where each check looks: the directory is refused as a whole, an entry's data
// only when it is read.
TEST(ZipFile, RefusesDamage) {
  const std::string good = MakeZip({{}});
  // Overwrites bytes without changing the length, so the offsets below stay valid in each patched
  // copy.
  auto patched = [&](size_t at, std::string bytes) {
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  // The local header takes 30 bytes, the name "a.txt" 5 and the data "hola" 4, so the directory
  // starts at 39. The end record is the last 22 bytes, as it has no comment.
  const size_t directory = 30 + 5 + 4, end = good.size() - 22;
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // Offsets within the end record: 4 disk number, 8 and 10 entry counts, 16 directory start, 20
  // comment length. The whole file is 112 bytes, so a directory start of 255 lies outside it.
  // Literals with zero bytes need the s suffix, or they would end at the first zero.
  const Case opening[] = {
      {"too short", "PK\x05\x06", "no es un archivo zip"},
      {"no end record", std::string(100, 'x'), "no es un archivo zip"},
      {"a comment longer than the file", patched(end + 20, "\x05"), "no es un archivo zip"},
      {"directory past the end", patched(end + 16, "\xff\x00\x00\x00"s), "fuera del archivo"},
      {"more entries than the directory holds", patched(end + 8, "\x09\x00\x09\x00"s), "cortado"},
      {"several disks", patched(end + 4, "\x01"), "varios discos"},
      {"directory record signature", patched(directory, "PK\x09\x09"), "dañado"},
      {"name running past the directory", patched(directory + 28, "\xff"), "cortado"},
      {"zip64 marker without its record", patched(end + 16, "\xff\xff\xff\xff"), "Zip64"},
  };
  for (const Case& c : opening) {
    MemoryFile file(c.bytes);
    try {
      ZipFile reader(file);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ZipFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
    }
  }

  const std::string deflated = Deflated(std::string(5000, 'z'));
  auto With = [](auto change) {
    Raw raw;
    change(raw);
    return MakeZip({raw});
  };
  // Where deflated data is damaged, the default CRC covers the compressed bytes and would not
  // match either; the expected text requires the data error to be the one reported.
  const Case reading[] = {
      {"wrong CRC", With([](Raw& r) { r.crc = 1234; }), "suma de control"},
      {"stored sizes that differ", With([](Raw& r) { r.size = 5; }), "dañados"},
      {"deflated data that is not", With([](Raw& r) { r.data = "\xff\xff\xff\xff", r.method = kZipDeflated; }), "dañados"},
      {"deflated data cut short", With([&](Raw& r) { r.data = deflated.substr(0, 10), r.method = kZipDeflated, r.size = 5000; }), "dañados"},
      {"more data than its size", With([&](Raw& r) { r.data = deflated, r.method = kZipDeflated, r.size = 100; }), "dañados"},
      {"encrypted", With([](Raw& r) { r.flags = 1; }), "cifrada"},
      {"another method", With([](Raw& r) { r.method = 12; }), "no admitido (12)"},
      {"local header signature", patched(0, "PK\x09\x09"), "cabecera local"},
      {"local name running past the data", patched(26, "\xff\xff"), "fuera del archivo"},
  };
  for (const Case& c : reading) {
    MemoryFile file(c.bytes);
    // Outside the try on purpose: these packages must open without an error, and only reading the
    // entry may throw.
    const ZipFile reader(file);
    try {
      std::string ignored = Read(reader, reader.entries().at(0));
      ADD_FAILURE() << c.what << ": read \"" << ignored << "\"";
    } catch (const ZipFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace platform
