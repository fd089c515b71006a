/*
 * Builds small zips in memory, some whole and some damaged at a chosen byte, and checks what the
 * reader returns or which error it throws. Damage is expected at two moments: a bad directory
 * already makes the ZipFile constructor throw, while a bad local header or bad data shows only
 * when that entry is read. Most damaged zips come from overwriting bytes at computed offsets or
 * from changing one field before the zip is built. The offsets depend on the lengths of the
 * default entry's name and data, so a change to those in the zip builder must be followed here.
 */
#include "platform/zip/ZipFile.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/MemoryFile.h"
#include "testing/TestZipBytes.h"

namespace platform {
namespace {

using namespace std::string_literals;
using testzip::Crc;
using testzip::Deflated;
using testzip::MakeZip;
using testzip::Raw;

// A ZipFileError thrown by the reader passes through EXPECT_TRUE to the caller, which the damage
// test relies on to examine its message.
std::string Read(const ZipFile& reader, const ZipFileEntry& entry) {
  std::string out;
  EXPECT_TRUE(reader.Read(entry, [&](std::span<const std::byte> piece) {
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  }));
  return out;
}

TEST(ZipFile, ReadsZip64RecordsAndAnEmptyZip) {
  // The first entry is the builder's default one, holding "hola". The second declares 6 bytes
  // because the accented letter of "adiós" takes two in UTF-8.
  MemoryFile zip64(MakeZip({{}, {"b.txt", Deflated("adiós"), kZipDeflated, 0, 6, Crc("adiós")}}, true));
  const ZipFile reader(zip64);
  ASSERT_EQ(reader.List().size(), 2u);
  EXPECT_EQ(Read(reader, reader.List()[0]), "hola");
  EXPECT_EQ(Read(reader, reader.List()[1]), "adiós");

  MemoryFile empty(MakeZip({}));
  EXPECT_TRUE(ZipFile(empty).List().empty());
}

// Packages damaged where each check looks: the directory is refused as a whole, an entry's data
// only when it is read.
TEST(ZipFile, RefusesDamage) {
  const std::string good = MakeZip({{}});
  // Overwrites as many bytes as it is given, so the length and every other offset stay the same.
  // Replacements containing zero bytes need the s suffix, since a plain literal would end at its
  // first zero.
  auto patched = [&](size_t at, std::string bytes) {
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  // A local header has 30 fixed bytes, then here a 5-byte name and 4 bytes of data, so the
  // directory starts at 39. The end record takes the last 22 bytes, as there is no comment.
  const size_t directory = 30 + 5 + 4, end = good.size() - 22;
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // Offsets from `end` fall on end record fields: 4 is the disk number, 8 and 10 the two entry
  // counts, 16 the directory's position and 20 the comment length. A position of 255 lies beyond
  // this small file, while FFFFFFFF means that the real value is in a Zip64 record.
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
  // Changes fields of one default entry before the zip is built, so the directory around it stays
  // well formed and the fault is left for the read to find.
  auto With = [](auto change) {
    Raw raw;
    change(raw);
    return MakeZip({raw});
  };
  const Case reading[] = {
      {"wrong CRC", With([](Raw& r) { r.crc = 1234; }), "suma de control"},
      {"stored sizes that differ", With([](Raw& r) { r.size = 5; }), "dañados"},
      {"deflated data that is not", With([](Raw& r) { r.data = "\xff\xff\xff\xff", r.method = kZipDeflated; }), "dañados"},
      {"deflated data cut short", With([&](Raw& r) { r.data = deflated.substr(0, 10), r.method = kZipDeflated, r.size = 5000; }), "dañados"},
      {"more data than its size", With([&](Raw& r) { r.data = deflated, r.method = kZipDeflated, r.size = 100; }), "ocupa más de los 100 bytes que declara"},
      {"encrypted", With([](Raw& r) { r.flags = 1; }), "cifrada"},
      {"another method", With([](Raw& r) { r.method = 12; }), "no admitido (12)"},
      {"local header signature", patched(0, "PK\x09\x09"), "cabecera local"},
      {"local name running past the data", patched(26, "\xff\xff"), "fuera del archivo"},
  };
  for (const Case& c : reading) {
    MemoryFile file(c.bytes);
    // Stays outside the try: these directories must be accepted, and an exception here fails the
    // test.
    const ZipFile reader(file);
    try {
      std::string ignored = Read(reader, reader.List().at(0));
      ADD_FAILURE() << c.what << ": read \"" << ignored << "\"";
    } catch (const ZipFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Local headers listed out of their order in the file are read where they are; two entries over
// one header are refused wherever they stand in the directory.
TEST(ZipFile, LocalHeadersOutOfOrderAreReadAndSharedOnesRefused) {
  std::vector<Raw> three(3);
  for (size_t i = 0; i < 3; ++i) three[i].name = std::string(1, static_cast<char>('a' + i)) + ".txt", three[i].data = "x", three[i].size = 1;
  const std::string zip = MakeZip(three);
  // With 36 bytes per local entry, the headers are at 0, 36 and 72 and the directory starts at
  // 108.
  const size_t header = 30 + 5 + 1;  // each local header with its name and data
  const size_t directory = 3 * header, record = 46 + 5;
  auto with_offsets = [&](uint32_t first, uint32_t second, uint32_t third) {
    std::string out = zip;
    const uint32_t offsets[] = {first, second, third};
    for (size_t i = 0; i < 3; ++i) {
      std::string bytes;
      testzip::Put(bytes, offsets[i], 4);
      // The local header's position is at byte 42 of each 51-byte directory record, so the three
      // fields are at 150, 201 and 252.
      out.replace(directory + i * record + 42, 4, bytes);
    }
    return out;
  };
  MemoryFile reversed(with_offsets(2 * header, header, 0));
  const ZipFile reader(reversed);
  const std::vector<ZipFileEntry> entries = reader.List();
  ASSERT_EQ(entries.size(), 3u);
  // All three entries hold "x", so the contents alone could not show which header was used. The
  // position does: a.txt now points to 72.
  EXPECT_EQ(entries[0].local_header, 2 * header);
  for (const ZipFileEntry& e : entries) EXPECT_EQ(Read(reader, e), "x") << e.name;

  // The first and third records share header 36 with another record between them, so comparing
  // only neighbours in the directory would miss it.
  MemoryFile shared(with_offsets(header, 0, header));
  try {
    ZipFile refused(shared);
    ADD_FAILURE() << "accepted";
  } catch (const ZipFileError& e) {
    EXPECT_STREQ(e.what(), "las entradas \"a.txt\" y \"c.txt\" comparten una misma cabecera local");
  }
}

}  // namespace
}  // namespace platform
