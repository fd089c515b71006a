// Zips as libarchive's writer makes them (the Linux build's tests).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/os/AtomicFile.h"
#include "testing/MemoryFile.h"
#include "platform/os/TempFolder.h"
#include "testing/TestZip.h"
#include "platform/zip/ZipFile.h"

namespace platform {
namespace {

// Joins the pieces of one entry in order. The sink returns true each time to keep the read going.
// A false result is a non-fatal failure, so the caller still compares whatever arrived.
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
  std::string big(300 * 1024, '\0');
  // The fixed seed gives the same letters on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>('a' + random() % 4);  // compressible, several blocks
  const auto zip = dir.path() / "p.zip";
  // The order here is the order of the indexes below: e[0] is the folder, e[3] the big file, e[6]
  // the Latin-1 name.
  testzip::WriteZip(zip, {{"Graficos/", 'd', ""}, {"Graficos/a.txt", 'f', "hola"}, {"vacío.txt", 'f', ""},
                          {"big.bin", 'f', big}, {"enlace", 'l', "a.txt"}, {"dev", 'c', ""},
                          {"latin1-\xe9.txt", 'f', "x", 0644, false}});
  MemoryFile file(Bytes(zip));
  const ZipFile reader(file);
  const auto e = reader.List();
  // Fatal on purpose: the lines below index up to e[6].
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
  // The byte E9 followed by a dot is not valid UTF-8. The name must come back unconverted, with
  // the flag telling callers so.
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
  // The first call compares 1 < 1 and returns false, so the sink refuses at once. Read must report
  // that as false, and the count of 1 shows that the sink is not called again.
  EXPECT_FALSE(reader.Read(reader.List()[0], [&](std::span<const std::byte>) { return ++pieces < 1; }));
  EXPECT_EQ(pieces, 1);
}

}  // namespace
}  // namespace platform
