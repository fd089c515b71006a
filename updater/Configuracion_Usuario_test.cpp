/*
 * Pins down how the installed version is read from and written to Configs.ini, and how the INI
 * reader beneath it treats odd input. Each test puts exact bytes in a temporary folder of its own,
 * runs LeerVersion or GuardarVersion on the fixture's estado, then compares the state or the
 * file's bytes. Reading fills VersionActual while saving takes VersionNueva, so a round trip has
 * to go through the file. Failures are provoked with real conditions: a file size limit, a FIFO or
 * a folder in the file's place.
 */
#include "updater/Configuracion_Usuario.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/os/TempFolder.h"
#include "testing/TestFileSizeLimit.h"
#include "testing/TestFifo.h"
#include "updater/ErrorActualizacion.h"
#include "updater/General.h"

namespace updater {
namespace {

// Binary mode keeps CRLF visible to the comparisons. A missing file gives an empty string, just
// like an empty one.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the code under test opens it.
  std::ofstream(p, std::ios::binary) << bytes;
}

class ConfigsIni : public ::testing::Test {
 protected:
  platform::TempFolder dir;
  EstadoActualizacion estado;
  std::filesystem::path ini() const { return dir.path() / "Configs.ini"; }
};

TEST_F(ConfigsIni, NoFileReadsAsVersionZero) {
  // Starts nonzero, so the 0 expected below must have been set by LeerVersion.
  estado.VersionActual = 9;
  LeerVersion(dir.path(), estado);
  EXPECT_EQ(estado.VersionActual, 0);
  EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(ConfigsIni, ReadsTheStoredVersion) {
  // Halves round to the even neighbour: 12.5 gives 12 but 13.5 gives 14. Blanks inside a number
  // are skipped, so "1 2" reads as 12.
  const std::pair<const char*, int16_t> cases[] = {
      {"12", 12}, {" 12", 12}, {"12.5", 12}, {"13.5", 14}, {"abc", 0}, {"", 0}, {"-3", -3}, {"1 2", 12},
  };
  for (auto [stored, expected] : cases) {
    Write(ini(), std::string("[INIT]\r\nversion=") + stored + "\r\n");
    LeerVersion(dir.path(), estado);
    EXPECT_EQ(estado.VersionActual, expected) << stored;
  }
}

TEST_F(ConfigsIni, AStoredVersionOutsideSixteenBitsIsAFailure) {
  // 40000 is above 32767; narrowed silently to sixteen bits it would become -25536.
  Write(ini(), "[INIT]\nversion=40000\n");
  EXPECT_THROW(LeerVersion(dir.path(), estado), ErrorActualizacion);
}

TEST_F(ConfigsIni, GuardarVersionKeepsEveryOtherByte) {
  // The byte order mark, the uneven spacing and the second "version" under [OTROS] would each
  // expose a rewrite that normalises the file or ignores sections.
  const std::string before =
      "\xEF\xBB\xBF; ajustes del juego\r\n[INIT]\r\nResolucion=800x600\r\nversion=3\r\nSonido = 1\r\n"
      "\r\n[OTROS]\r\nversion=99\r\n";
  Write(ini(), before);
  estado.VersionNueva = 7;
  GuardarVersion(dir.path(), estado);
  EXPECT_EQ(Read(ini()),
            "\xEF\xBB\xBF; ajustes del juego\r\n[INIT]\r\nResolucion=800x600\r\nversion= 7\r\nSonido = 1\r\n"
            "\r\n[OTROS]\r\nversion=99\r\n");
  LeerVersion(dir.path(), estado);
  EXPECT_EQ(estado.VersionActual, 7);
  EXPECT_EQ(LeerIni(ini(), "OTROS", "version"), "99");

  // The minus sign takes the place of the leading blank; zero counts as non-negative and keeps the
  // blank.
  estado.VersionNueva = -3;
  GuardarVersion(dir.path(), estado);
  EXPECT_NE(Read(ini()).find("\r\nversion=-3\r\n"), std::string::npos);
  estado.VersionNueva = 0;
  GuardarVersion(dir.path(), estado);
  EXPECT_NE(Read(ini()).find("\r\nversion= 0\r\n"), std::string::npos);
}

TEST_F(ConfigsIni, GuardarVersionCreatesTheFileOrTheKey) {
  estado.VersionNueva = 7;
  GuardarVersion(dir.path(), estado);
  EXPECT_EQ(Read(ini()), "[INIT]\r\nversion= 7\r\n");

  // A new key goes after the section's last entry, before the blank line, and follows the file's
  // own LF endings; a file created from nothing gets CRLF.
  Write(ini(), "[INIT]\nSonido=1\n\n[OTROS]\nx=1\n");
  GuardarVersion(dir.path(), estado);
  EXPECT_EQ(Read(ini()), "[INIT]\nSonido=1\nversion= 7\n\n[OTROS]\nx=1\n");
}

TEST_F(ConfigsIni, TheFileIsFoundWhateverItsCaseAndReplacedNotDoubled) {
  Write(dir.path() / "CONFIGS.INI", "[init]\nVERSION=4\n");
  ::chmod((dir.path() / "CONFIGS.INI").c_str(), 0640);
  LeerVersion(dir.path(), estado);
  EXPECT_EQ(estado.VersionActual, 4);
  estado.VersionNueva = 5;
  GuardarVersion(dir.path(), estado);
  EXPECT_EQ(Read(dir.path() / "CONFIGS.INI"), "[init]\nVERSION= 5\n");
  EXPECT_FALSE(std::filesystem::exists(ini()));
  // A count of one shows that neither a second settings file nor a temporary was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "CONFIGS.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfigsIni, AFailedWriteLeavesTheOldFile) {
  // A file size limit makes the new file's write fail, for root too.
  const std::string before = "[INIT]\nversion=3\n;" + std::string(20000, 'x') + "\n";
  Write(ini(), before);
  estado.VersionNueva = 8;
  // Stays empty if nothing is thrown, which makes the message checks below fail.
  std::string why;
  try {
    // The file is over 20000 bytes, so a full rewrite cannot fit in 4096. The limit's scope ends
    // with the try block.
    const platform::FileSizeLimit limit(4096);
    GuardarVersion(dir.path(), estado);
  } catch (const ErrorActualizacion& e) {
    why = e.what();
  }
  EXPECT_EQ(Read(ini()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
  // An unrecorded version is a failure that says why, never a silent success.
  EXPECT_EQ(why.rfind("No se pudo guardar la versión instalada (8): no se pudo escribir ", 0), 0u) << why;
  EXPECT_NE(why.find("el archivo es demasiado grande"), std::string::npos) << why;
}

TEST_F(ConfigsIni, ASettingsFileThatIsNoRegularFileStopsWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<platform::TestFifo>(const std::filesystem::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", [](const auto& p) { return std::make_unique<platform::TestFifo>(p); }, "es una tubería (FIFO)"},
      {"folder", [](const auto& p) { std::filesystem::create_directory(p); return nullptr; }, "es una carpeta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ini());
    auto fifo = c.make(ini());
    estado.VersionNueva = 8;
    // The unary plus turns the lambda into a plain function pointer. GuardarVersion takes a const
    // state, so without the wrapper the two list elements would have different types.
    for (auto step : {&LeerVersion, +[](const std::filesystem::path& d, EstadoActualizacion& e) { GuardarVersion(d, e); }}) {
      try {
        step(dir.path(), estado);
        ADD_FAILURE() << "no failure";
      } catch (const ErrorActualizacion& e) {
        EXPECT_NE(std::string(e.what()).find(ini().string() + ": " + c.reason), std::string::npos) << e.what();
      }
    }
    if (fifo) {
      EXPECT_FALSE(fifo->blocked());
    }
    // Nothing replaced the special file.
    EXPECT_FALSE(std::filesystem::is_regular_file(ini()));
  }
}

TEST_F(ConfigsIni, LeerIniCutsLongValuesTo4999Characters) {
  const std::string big(6000, 'x');
  Write(ini(), "[S]\nk=" + big + "\nshort=  a b  \n");
  EXPECT_EQ(LeerIni(ini(), "S", "k"), std::string(4999, 'x'));
  EXPECT_EQ(LeerIni(ini(), "S", "short"), "a b");
  EXPECT_EQ(LeerIni(ini(), "S", "none"), "");
  EXPECT_EQ(LeerIni(ini(), "T", "k"), "");
  // The boundary case: a value of exactly 4999 characters comes back whole.
  Write(ini(), "[S]\nk=" + std::string(4999, 'y') + "\n");
  EXPECT_EQ(LeerIni(ini(), "S", "k"), std::string(4999, 'y'));
}

// Many keys from one read: every key as LeerIni gives it, from the file as it was when read.
TEST_F(ConfigsIni, IniLeidoReadsTheFileOnceForAllItsKeys) {
  Write(dir.path() / "configs.INI", "[S]\nk=" + std::string(6000, 'x') + "\nshort=  a b  \n[t]\nK2 = 2\n");
  const IniLeido leido(ini());
  // With the file gone, the answers below can come only from what the constructor read.
  std::filesystem::remove(dir.path() / "configs.INI");
  EXPECT_EQ(leido.Leer("S", "k"), std::string(4999, 'x'));
  EXPECT_EQ(leido.Leer("s", "SHORT"), "a b");
  EXPECT_EQ(leido.Leer("T", "k2"), "2");
  EXPECT_EQ(leido.Leer("S", "none"), "");
  EXPECT_EQ(leido.Leer("U", "k"), "");
  // A missing file yields empty values, while a folder at the same path makes the constructor
  // throw.
  EXPECT_EQ(IniLeido(ini()).Leer("S", "short"), "");
  std::filesystem::create_directory(ini());
  EXPECT_THROW(IniLeido{ini()}, ErrorActualizacion);
}

}  // namespace
}  // namespace updater
