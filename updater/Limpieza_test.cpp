/*
 * Fills a scratch folder with names, runs LimpiarTemporales once and compares the whole remaining
 * tree, so a file wrongly removed and one wrongly kept both fail. One test builds its names
 * through TemporaryName, in the places where the updater makes them; the other writes them by
 * hand, to pin where a form ends and which folder it counts in.
 */
#include "updater/Limpieza.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/TempFolder.h"
#include "platform/os/TemporaryName.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

// Lists folders as well as files, so folders the cleanup empties must be expected too. Sorted
// because directory iteration has no specified order.
std::vector<std::string> Everything(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    out.push_back(it->path().lexically_relative(root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LimpiarTemporales, EveryTemporaryTheUpdaterMakesIsRemovedWhereItMakesIt) {
  using platform::TemporaryKind;
  using platform::TemporaryName;
  struct Case {
    TemporaryKind kind;
    std::string path;
  };
  const std::string record = TemporaryName(TemporaryKind::kPartialRecord, "11.BMP");
  // EsPropio returns false for partials, records, old partials and a record's replacement: those
  // under TMP depend on the platform::LimpiarDescargasInterrumpidas call that precedes the walk.
  const Case cases[] = {
      {TemporaryKind::kReplacement, TemporaryName(TemporaryKind::kReplacement, "Configs.ini", "Ab12Cd")},
      {TemporaryKind::kReplacement, TemporaryName(TemporaryKind::kReplacement, "Updater.ini", "x9Y8z7")},
      // A record is rewritten through a replacement of its own: "..11.BMP.part-info.tmp-XXXXXX".
      {TemporaryKind::kReplacement, "TMP/" + TemporaryName(TemporaryKind::kReplacement, record, "Qw3rTy")},
      {TemporaryKind::kExtraction, "Graficos/Sub/" + TemporaryName(TemporaryKind::kExtraction, {}, "12-345678-9")},
      {TemporaryKind::kRemoval, "TMP/" + TemporaryName(TemporaryKind::kRemoval, {}, "4321-7")},
      {TemporaryKind::kRemoval, "Mapas/" + TemporaryName(TemporaryKind::kRemoval, {}, "4321-8")},
      {TemporaryKind::kSetAside, TemporaryName(TemporaryKind::kSetAside, "Valdoria.exe", "4321")},
      // Kept: the program's next version, put in place when the run has ended.
      {TemporaryKind::kStaged, TemporaryName(TemporaryKind::kStaged, "Updater.exe")},
      {TemporaryKind::kPartial, "TMP/" + TemporaryName(TemporaryKind::kPartial, "7.MAP")},  // no record
      {TemporaryKind::kPartialRecord, "TMP/" + record},                                     // no partial
      {TemporaryKind::kOldPartial, "TMP/" + TemporaryName(TemporaryKind::kOldPartial, "3.zip", "aB3dE6")},
  };
  // A kind added to kEveryTemporaryKind fails here until the table has a case for it.
  for (TemporaryKind kind : platform::kEveryTemporaryKind) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [kind](const Case& c) { return c.kind == kind; }))
        << "a kind of temporary without its case: " << static_cast<int>(kind);
  }
  platform::TempFolder dir;
  for (const Case& c : cases) {
    // The name must parse back to the kind that made it, or the cleanup would judge it by another
    // kind's rule.
    const auto parsed = platform::ParseTemporaryName(std::filesystem::path(c.path).filename().string());
    ASSERT_TRUE(parsed) << c.path;
    EXPECT_EQ(parsed->kind, c.kind) << c.path;
    prueba::Escribir(dir.path() / c.path, "x");
  }
  prueba::Escribir(dir.path() / "Configs.ini", "[INIT]\r\n");
  LimpiarTemporales(dir.path());
  // Folders stay even when emptied. The dot sorts before letters, which puts .Updater.exe.new
  // first.
  EXPECT_EQ(Everything(dir.path()),
            (std::vector<std::string>{".Updater.exe.new", "Configs.ini", "Graficos", (fs::path("Graficos") / "Sub").string(),
                                      "Mapas", "TMP"}));
}

TEST(LimpiarTemporales, RemovesOnlyTheUpdatersOwnLeftovers) {
  platform::TempFolder dir;
  const std::vector<std::string> ours = {
      "TMP/.12.BMP.part-a1B2c3", "TMP/.x.zip.part-ZZZZZZ", ".unzip-1-2-3.tmp",
      "Graficos/.unzip-123-4567890-12.tmp", "Graficos/Sub/.unzip-9-9-9.tmp", ".Configs.ini.tmp-Ab12Cd",
      ".CONFIGS.INI.tmp-zzzzzz", "TMP/..espejos.tmp-q1W2e3",
  };
  // Near misses among ordinary files: a five-character suffix instead of six
  // (.Configs.ini.tmp-Ab12C), two numbers instead of three (.unzip-1-2.tmp), or the right form in
  // the wrong place, as ..espejos.tmp-q1W2e3, which goes from TMP but stays at the root and in
  // Graficos.
  const std::vector<std::string> players = {
      "TMP/12.BMP", "TMP/.12.BMP.part-abc", "TMP/12.BMP.part-abcdef", "Graficos/unzip-1-2-3.tmp",
      ".unzip-a-2-3.tmp", ".unzip-1-2.tmp", ".unzip-1-2-3.tmp.bak", ".unzip--2-3.tmp",
      "Graficos/.Configs.ini.tmp-Ab12Cd", ".Otro.ini.tmp-Ab12Cd", ".Configs.ini.tmp-Ab12C", "mis.tmp",
      "Configs.ini", ".borrado-1.tmp", ".borrado-x-2.tmp", "Mapas/.borrado-1-2.tmp.old", ".Valdoria.exe.old-",
      ".Valdoria.exe.old-12a", "TMP/.12.BMP.tmp-Ab12Cd", "TMP/..12.BMP.part-info.tmp-Ab12C", ".tmp-Ab12Cd",
      "TMP/.espejos", "..espejos.tmp-q1W2e3", "Graficos/..espejos.tmp-q1W2e3",
  };
  for (const auto& name : ours) prueba::Escribir(dir.path() / name, "x");
  for (const auto& name : players) prueba::Escribir(dir.path() / name, "x");
  // Not a file: a folder of that form stays.
  fs::create_directories(dir.path() / "Mapas" / ".unzip-4-5-6.tmp");

  LimpiarTemporales(dir.path());

  std::vector<std::string> expected = players;
  for (const char* kept : {"TMP", "Graficos", "Graficos/Sub", "Mapas", "Mapas/.unzip-4-5-6.tmp"}) {
    expected.push_back(kept);
  }
  // Converted before sorting: a backslash sorts after the capitals and a slash before them, so the
  // order could otherwise differ from that of Everything.
  for (auto& name : expected) name = fs::path(name).make_preferred().string();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Everything(dir.path()), expected);
}

}  // namespace
}  // namespace updater
