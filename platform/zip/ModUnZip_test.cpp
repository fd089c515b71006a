/*
 * Drives Descomprimir over real folders and compares what is on disk afterwards with what should
 * be there. The fixture lays out a small installation, a folder outside it and a path for the zip,
 * all within one temporary folder; a test writes its package with WriteZip, extracts it and
 * inspects the result. Tests of failure take a Tree snapshot just before the call and require an
 * equal one after it, so a forgotten temporary or a folder left behind shows as an extra key.
 * Those that alter process-wide or folder state (umask, permissions, file size limit) restore it
 * before their first check on the result.
 */
#include "platform/zip/ModUnZip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/TempFolder.h"
#include "testing/TestFifo.h"
#include "testing/TestZip.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testzip::Item;
using testzip::WriteZip;

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The temporary stream is closed at the end of its statement, so the
// bytes can be read back as soon as this returns.
void Write(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Everything below `root`, links not followed: relative path -> type and content or target.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // The iterator gives names in no fixed order; the map sorts them, so two snapshots compare equal
  // whatever that order was.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Links must be tested first: is_directory() follows them, so a link to a folder would be
    // recorded as "dir" and its target would go unchecked.
    if (it->is_symlink()) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel] = "dir";
    } else {
      // Whatever is neither link nor folder is opened and read to its end, so a tree with a FIFO
      // in it must not be passed here.
      out[rel] = "file:" + Read(it->path());
    }
  }
  return out;
}

// A program folder with an installation in it, a zip beside it, and a folder outside both that
// a hostile package aims at.
class ModUnZipTest : public ::testing::Test {
 protected:
  ModUnZipTest() : program(scratch.path() / "Valdoria"), outside(scratch.path() / "outside"),
                   zip(scratch.path() / "paquete.zip") {
    // Tests address these files in other cases too, such as mapas/1.map for Mapas/1.MAP.
    // GoogleTest builds a new fixture for each test, so the files start out the same every time.
    Write(program / "Graficos" / "Graficos.VDR", "archivo");
    Write(program / "Mapas" / "1.MAP", "mapa viejo");
    Write(outside / "victima.txt", "intacto");
  }

  // Must stay ahead of the three paths: members are initialized in declaration order, and the
  // paths are built from scratch.path().
  TempFolder scratch;
  fs::path program;
  fs::path outside;
  fs::path zip;
};

TEST_F(ModUnZipTest, ExtractsFoldersMatchingExistingNamesWithoutRegardToCase) {
  fs::permissions(program / "Mapas" / "1.MAP", fs::perms(0775));
  // With this umask a newly created file would turn 0775 into 0755, so finding 0775 later shows
  // that the replaced file's bits were kept and not masked. The umask belongs to the whole process
  // and is put back before an ASSERT can leave the test.
  const mode_t umask_before = ::umask(022);
  // NUEVO/c.txt comes after Nuevo/b.txt has named the folder, so it must join Nuevo, and "./" must
  // vanish from the path of raiz.txt.
  WriteZip(zip, {{"graficos/", 'd', ""},
                 {"GRAFICOS\\Sub\\a.bmp", 'f', "bmp"},
                 {"mapas/1.map", 'f', "mapa nuevo"},
                 {"Nuevo/b.txt", 'f', "b"},
                 {"NUEVO/c.txt", 'f', "c"},
                 {"./raiz.txt", 'f', "r", 0600},
                 {"vacia/", 'd', ""}});

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ::umask(umask_before);
  ASSERT_TRUE(r) << r.descripcion;
  EXPECT_TRUE(r.descripcion.empty());

  // The whole tree is compared, so a second folder differing only in case would fail the test just
  // as a missing file would.
  EXPECT_EQ(Tree(program), (std::map<std::string, std::string>{
                               {"Graficos", "dir"},
                               {"Graficos/Graficos.VDR", "file:archivo"},
                               {"Graficos/Sub", "dir"},
                               {"Graficos/Sub/a.bmp", "file:bmp"},
                               {"Mapas", "dir"},
                               {"Mapas/1.MAP", "file:mapa nuevo"},
                               {"Nuevo", "dir"},
                               {"Nuevo/b.txt", "file:b"},
                               {"Nuevo/c.txt", "file:c"},
                               {"raiz.txt", "file:r"},
                               {"vacia", "dir"}}));
  // A replaced file keeps its bits (the updater itself must stay executable); a new one takes
  // the stored bits; the stored time is restored.
  EXPECT_EQ(fs::status(program / "Mapas" / "1.MAP").permissions() & fs::perms::all, fs::perms(0775));
  // The umask takes nothing here: 0600 & ~022 is still 0600.
  EXPECT_EQ(fs::status(program / "raiz.txt").permissions() & fs::perms::all, fs::perms(0600));
  struct stat st {};
  ASSERT_EQ(::stat((program / "raiz.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1'600'000'000);
}

TEST_F(ModUnZipTest, ReplacesAFileThatIsInUseAndAStoredNameAppearingTwice) {
  // A running program keeps its open file: the new one is a different file renamed over it.
  std::ifstream in_use(program / "Mapas" / "1.MAP", std::ios::binary);
  WriteZip(zip, {{"Mapas/1.MAP", 'f', "primero"}, {"MAPAS/1.map", 'f', "segundo"}});

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ASSERT_TRUE(r) << r.descripcion;

  EXPECT_EQ(Read(program / "Mapas" / "1.MAP"), "segundo");
  // Had 1.MAP been rewritten in place, this handle would now read "segundo".
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in_use), {}), "mapa viejo");
  // One entry in the folder means that neither a separate 1.map nor a temporary was left beside
  // 1.MAP.
  EXPECT_EQ(std::distance(fs::directory_iterator(program / "Mapas"), fs::directory_iterator()), 1);
}

TEST_F(ModUnZipTest, UsesNamesByteForByte) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\xa1ficos"
  // would swallow the f. In the second name, \xf1 followed by a dot is not valid UTF-8, so the
  // name survives only if its bytes are left alone.
  WriteZip(zip, {{"Gr\xc3\xa1" "ficos/\xc3\xb1" "and\xc3\xba.bmp", 'f', "utf8"},
                 {"Latin\xf1.txt", 'f', "latin1", 0644, false}});

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ASSERT_TRUE(r) << r.descripcion;

  EXPECT_EQ(Read(program / "Gr\xc3\xa1" "ficos" / "\xc3\xb1" "and\xc3\xba.bmp"), "utf8");
  EXPECT_EQ(Read(program / "Latin\xf1.txt"), "latin1");
}

TEST_F(ModUnZipTest, AnEmptyZipExtractsNothing) {
  WriteZip(zip, {});
  const auto before = Tree(program);

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ASSERT_TRUE(r) << r.descripcion;
  EXPECT_EQ(Tree(program), before);
}

TEST_F(ModUnZipTest, StreamsALargeEntry) {
  // Larger than every buffer on the way, and not all alike, so a block lost or repeated shows.
  std::string big(24 << 20, '\0');
  // The fixed seed and the wrapping 32-bit arithmetic give the same bytes on each run.
  uint32_t x = 12345;
  for (size_t i = 0; i < big.size(); ++i) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 19 of the state, a value from 0 to 15, since the lowest bits of such a
    // generator repeat after very few steps.
    big[i] = static_cast<char>((x >> 16) & 0x0f);
  }
  WriteZip(zip, {{"Graficos/grande.bin", 'f', big}});

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ASSERT_TRUE(r) << r.descripcion;
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 24 MiB.
  EXPECT_TRUE(Read(program / "Graficos" / "grande.bin") == big);
}

TEST_F(ModUnZipTest, APackageOfMoreFoldersThanStayOpenInstallsAndRollsBackWhole) {
  // Folders are revisited after many others were opened in between, in both the sound package
  // and one whose last entry is damaged (its rollback reaches every folder again).
  std::vector<Item> items;
  std::map<std::string, std::string> expected = Tree(program);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 300; ++i) {
      const std::string folder = "Mapas/D" + std::to_string(i);
      const std::string file = folder + "/f" + std::to_string(round) + ".txt";
      // Each file holds its own path, so one that lands in the wrong folder is noticed by its
      // content.
      items.push_back({file, 'f', file});
      expected[folder] = "dir";
      expected[file] = "file:" + file;
    }
  }
  // Stores a name from the first round again; the later entry must win, hence the overwritten
  // expectation.
  items.push_back({"Mapas/D7/f0.txt", 'f', "otra vez"});
  expected["Mapas/D7/f0.txt"] = "file:otra vez";
  items.push_back({"ultimo.txt", 'f', std::string(100000, 'z')});
  expected["ultimo.txt"] = "file:" + std::string(100000, 'z');
  WriteZip(zip, items);
  std::string bytes = Read(zip);
  // The data of the last entry begins after its local header, its name and its extra field.
  const size_t header = bytes.rfind("PK\x03\x04", bytes.find("ultimo.txt"));
  // Reads a little-endian 16-bit field: bytes 0a 00 give 10. The casts keep a byte of 0x80 or more
  // from being sign-extended where char is signed.
  auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
  // A local header has 30 fixed bytes, with the name length at offset 26 and the extra field
  // length at 28. For "ultimo.txt" the data therefore starts at header + 30 + 10 + extra.
  const size_t data = header + 30 + u16(header + 26) + u16(header + 28);
  // XOR with a nonzero value changes all 16 bytes but no length, so the offsets in the central
  // directory stay right. Even deflated, 100,000 equal bytes need at least 388 matches of 2 bits,
  // about 97 bytes, so the change stays within this entry's data.
  for (size_t i = data; i < data + 16; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  const fs::path corrupt = scratch.path() / "corrupto.zip";
  Write(corrupt, bytes);
  const auto before = Tree(program);

  // The damaged package goes first, so the sound one is then installed over a folder that has
  // already been through a rollback.
  const ResultadoDescomprimir damaged = Descomprimir(corrupt, program);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(Tree(program), before);

  const ResultadoDescomprimir r = Descomprimir(zip, program);
  ASSERT_TRUE(r) << r.descripcion;
  EXPECT_EQ(Tree(program), expected);
}

// One package that must be refused whole, with the label that SCOPED_TRACE prints when a check
// fails.
struct Refusal {
  std::string what;
  std::vector<Item> items;
  std::string named;  // the description names the offending entry
};

TEST_F(ModUnZipTest, RefusesAHostilePackageWholeAndWritesNothing) {
  const std::string victim = (outside / "victima.txt").string();
  // The entries spell this link enlace and ENLACE, so it has to be recognized without regard to
  // case.
  fs::create_directory_symlink(outside, program / "Enlace");
  // Several packages start with a harmless ok.txt: the refusal must also keep out the good entries
  // that precede the bad one.
  const std::vector<Refusal> cases = {
      {"dot-dot", {{"ok.txt", 'f', "x"}, {"../outside/victima.txt", 'f', "pwned"}}, "../outside"},
      {"dot-dot inside", {{"Mapas/../../outside/victima.txt", 'f', "pwned"}}, "Mapas/../.."},
      {"dot-dot backslash", {{"..\\outside\\victima.txt", 'f', "pwned"}}, "outside"},
      {"absolute", {{"ok.txt", 'f', "x"}, {victim, 'f', "pwned"}}, victim},
      {"rooted backslash", {{"\\victima.txt", 'f', "pwned"}}, "victima.txt"},
      {"drive letter", {{"C:\\victima.txt", 'f', "pwned"}}, "C:"},
      {"symlink then through it",
       {{"salida", 'l', outside.string()}, {"salida/victima.txt", 'f', "pwned"}}, "salida"},
      {"symlink inside", {{"Mapas/atajo", 'l', "1.MAP"}}, "atajo"},
      {"through an existing symlink", {{"ok.txt", 'f', "x"}, {"enlace/victima.txt", 'f', "pwned"}}, "enlace"},
      {"over an existing symlink", {{"ENLACE", 'f', "pwned"}}, "ENLACE"},
      {"character device", {{"ok.txt", 'f', "x"}, {"dev", 'c', ""}}, "dev"},
      {"block device", {{"disco", 'b', ""}}, "disco"},
      {"file over a folder", {{"ok.txt", 'f', "x"}, {"mapas", 'f', "x"}}, "mapas"},
      {"folder through a file", {{"Mapas/1.MAP/x", 'f', "x"}}, "1.MAP/x"},
      {"file then folder of that name", {{"nuevo.txt", 'f', "x"}, {"NUEVO.TXT/y", 'f', "y"}}, "NUEVO.TXT/y"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    WriteZip(zip, c.items);
    // Covers the whole scratch folder, so a write into outside shows too. It is taken after
    // WriteZip because the zip lies in that folder.
    const auto before = Tree(scratch.path());

    const ResultadoDescomprimir r = Descomprimir(zip, program);

    EXPECT_FALSE(r);
    EXPECT_NE(r.descripcion.find("paquete.zip"), std::string::npos) << r.descripcion;
    EXPECT_NE(r.descripcion.find(c.named), std::string::npos) << r.descripcion;
    EXPECT_NE(r.descripcion.find("No se modificó nada"), std::string::npos) << r.descripcion;
    EXPECT_EQ(Tree(scratch.path()), before);
    EXPECT_EQ(Read(outside / "victima.txt"), "intacto");
  }
}

TEST_F(ModUnZipTest, ADamagedPackageFailsAndLeavesTheFolderAsItWas) {
  // A package whose directory is sound but whose last entry's data is corrupt: the earlier
  // entries have been written to temporaries by the time it shows, and must vanish again.
  WriteZip(zip, {{"Nuevo/Sub/a.txt", 'f', "nuevo"},
                 {"Mapas/1.MAP", 'f', "mapa nuevo"},
                 {"ultimo.txt", 'f', std::string(100000, 'z')}});
  std::string bytes = Read(zip);
  const size_t header = bytes.rfind("PK\x03\x04", bytes.find("ultimo.txt"));
  auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
  const size_t data = header + 30 + u16(header + 26) + u16(header + 28);
  for (size_t i = data; i < data + 16; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  const fs::path corrupt = scratch.path() / "corrupto.zip";
  Write(corrupt, bytes);

  // The corrupt copy is already saved under its own name, so zip can be reused for the package to
  // be cut short.
  WriteZip(zip, {{"a.txt", 'f', std::string(5000, 'a')}, {"b.txt", 'f', "b"}});
  const std::string whole = Read(zip);
  const fs::path truncated = scratch.path() / "truncado.zip";
  // The zip's end record takes 22 bytes when it has no comment, so dropping 30 removes it and the
  // tail of the central directory.
  Write(truncated, whole.substr(0, whole.size() - 30));
  Write(scratch.path() / "vacio.zip", "");
  Write(scratch.path() / "texto.zip", "esto no es un zip\n");
  // Opening a FIFO for reading normally waits for a writer, so it must be recognized without such
  // an open or the call could hang.
  platform::TestFifo fifo(scratch.path() / "tuberia.zip");

  // falta.zip is never created; it stands for the missing package.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"corrupto.zip", "dañado"},   {"truncado.zip", "dañado"}, {"vacio.zip", "dañado"},
      {"texto.zip", "dañado"},      {"falta.zip", "No se encontró"}, {"tuberia.zip", "es una tubería (FIFO)"},
  };
  for (const auto& [name, says] : cases) {
    SCOPED_TRACE(name);
    // Only the program folder is captured: the FIFO lies beside it, and Tree would try to read it.
    const auto before = Tree(program);

    const ResultadoDescomprimir r = Descomprimir(scratch.path() / name, program);

    EXPECT_FALSE(r);
    EXPECT_NE(r.descripcion.find(name), std::string::npos) << r.descripcion;
    EXPECT_NE(r.descripcion.find(says), std::string::npos) << r.descripcion;
    EXPECT_EQ(Tree(program), before);
  }
  EXPECT_FALSE(fifo.blocked());
}

TEST_F(ModUnZipTest, AFolderThatCannotBeWrittenFailsWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  WriteZip(zip, {{"Nuevo/a.txt", 'f', "a"}, {"Mapas/1.MAP", 'f', "mapa nuevo"}});
  // Without write permission no temporary can be created in Mapas. Nuevo/a.txt precedes it in the
  // package, so whatever was made for that entry must be gone too.
  fs::permissions(program / "Mapas", fs::perms(0555));
  const auto before = Tree(program);

  const ResultadoDescomprimir r = Descomprimir(zip, program);

  // Restored before the checks, so that the temporary folder can be deleted even if one fails.
  fs::permissions(program / "Mapas", fs::perms(0755));
  EXPECT_FALSE(r);
  EXPECT_NE(r.descripcion.find("permiso denegado"), std::string::npos) << r.descripcion;
  EXPECT_EQ(Tree(program), before);
}

TEST_F(ModUnZipTest, ANameTooLongFailsBeforeAnyFileIsReplaced) {
  // The 300-character name exceeds the 255 bytes that common Linux file systems allow, and it
  // comes last, after two entries that could be installed.
  WriteZip(zip, {{"Nuevo/a.txt", 'f', "a"}, {"Mapas/1.MAP", 'f', "mapa nuevo"},
                 {"Mapas/" + std::string(300, 'n'), 'f', "n"}});
  const auto before = Tree(program);

  const ResultadoDescomprimir r = Descomprimir(zip, program);

  EXPECT_FALSE(r);
  EXPECT_NE(r.descripcion.find("el nombre es demasiado largo"), std::string::npos) << r.descripcion;
  EXPECT_EQ(Tree(program), before);
}

TEST_F(ModUnZipTest, AWriteFailingMidPackageLeavesTheFolderAsItWas) {
  // A file size limit makes the writes of the large entry fail as a full disk would, after the
  // earlier entries and the start of this one were written.
  WriteZip(zip, {{"Nuevo/Sub/a.txt", 'f', "a"},
                 {"Mapas/1.MAP", 'f', "mapa nuevo"},
                 {"Graficos/grande.bin", 'f', std::string(1 << 20, 'g')}});
  const auto before = Tree(program);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG, which the
  // extraction can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The limit is 262,144 bytes and grande.bin has 1,048,576, so writing fails partway. Only the
  // soft limit is lowered, since an unprivileged process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 256 << 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  const ResultadoDescomprimir r = Descomprimir(zip, program);

  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r);
  EXPECT_NE(r.descripcion.find("grande.bin (el archivo es demasiado grande)"), std::string::npos)
      << r.descripcion;
  EXPECT_EQ(Tree(program), before);
}

}  // namespace
}  // namespace platform
