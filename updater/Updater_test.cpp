// The built program end to end, in terminal mode: copied into a program folder of its own,
// served by a real nginx on 127.0.0.1, answers on standard input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/os/TempFolder.h"
#include "testing/TestFifo.h"
#include "testing/TestNginx.h"
#include "testing/TestZip.h"
#include "testing/EspejosDePrueba.h"
#include "testing/UpdaterProcess.h"
#include "testing/ArchivoDePrueba.h"
#include "testing/InstalacionDePrueba.h"

namespace updater {
namespace {

using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

// The installed version is 3, so a list entry counts as an update only from 4 on. The CRLF line
// ends and the extra keys matter too, because tests compare the whole file byte for byte to show
// what a run left alone.
constexpr const char* kConfigs = "[INIT]\r\nversion=3\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n";

// Gives each test an installation at version 3 with a stand-alone game script beside the program.
// Tests publish a list and files, call Run with the typed answers, and then judge the output, the
// exit status and the files left in the program folder.
class UpdaterTest : public prueba::InstalacionDePrueba<> {
 protected:
  void SetUp() override {
    Instalar(UPDATER_PROGRAMA, "Updater", kConfigs);
    EscribirUpdaterIni("WebSite=www.valdoria.example\r\n");
    // The script writes to a relative path, so iniciado.txt turns up in the program folder only if
    // the game is started with that folder as its working directory.
    Escribir(prog.path() / "Valdoria.exe", "#!/bin/sh\necho iniciado > iniciado.txt\n");
    ::chmod((prog.path() / "Valdoria.exe").c_str(), 0755);
  }

  // Terminal mode: no display in the environment.
  prueba::Salida Run(const std::string& input) {
    return prueba::Ejecutar(prog.path() / "Updater", input, {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string()});
  }
};

TEST_F(UpdaterTest, NoUpdatesAvailable) {
  // The list offers version 3, the one already installed. This test does not publish 3.zip, so a
  // run that tried to download it would fail instead of ending with status 0.
  Publicar("updater.txt", "3#" + Url("3.zip"));
  prueba::Salida s = Run("");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\n"
            "No hay actualizaciones disponibles\n"
            "Valdoria - Brisvel\n"
            "No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en www.valdoria.example .\n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdaterTest, UpdatesInstalledAnswerNoAndYes) {
  // The list alternates version and address, separated by #. Both 4 and 5 are newer than 3, so
  // both are fetched and the highest, 5, becomes the installed version.
  Publicar("updater.txt", "4#" + Url("p/7.map") + "#5#" + Url("p/readme.txt"));
  Publicar("p/7.map", "MAPA");
  Publicar("p/readme.txt", "nada");

  prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 2 actualizaciones\n"
            "Descargando 2 de 2 actualizaciones\nInstalando actualizaciones\nEl juego fue actualizado correctamente\n"
            "Valdoria - Brisvel\nLa descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?\n(S/N) \n");
  // Only the version line changes, and it gains a space after the equals sign. The other sections,
  // their order and the CRLF line ends must survive the rewrite.
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"),
            "[INIT]\r\nversion= 5\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
  // The number in 7.map is the resource number. The four bytes of MAPA take positions 7 to 10, so
  // the index starts at 11. It has eight entries, since slot 0 exists too, and only slot 7 is
  // filled: position 7, length 4.
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR"),
            BytesCabecera(7, 11) + "MAPA" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 4}}));
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
  EXPECT_FALSE(std::filesystem::exists(prog.path() / "iniciado.txt"));

  // The first run left the installation at version 5, so this list has to offer 6 for the question
  // to be asked again.
  Publicar("updater.txt", "6#" + Url("p/readme.txt"));
  s = Run("S\n");
  EXPECT_EQ(s.status, 0);
  // The game may still be starting when the updater has already ended, so the file is polled for
  // up to 5 s (500 looks, 10 ms apart).
  for (int i = 0; i < 500 && !std::filesystem::exists(prog.path() / "iniciado.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(prog.path() / "iniciado.txt"));
}

TEST_F(UpdaterTest, OnATerminalTheProgressIsOneLineRedrawnInPlace) {
  Publicar("updater.txt", "4#" + Url("p/grande.bin"));
  Publicar("p/grande.bin", std::string(4 << 20, 'g'));
  // The program's standard output is a terminal (a pseudo-terminal of script(1)).
  const auto wrapper = prog.path() / "en-terminal.sh";
  // With -e, script ends with the exit status of the command it ran, so the status checked below
  // is the updater's own. The typescript goes to /dev/null, while the terminal output still
  // reaches standard output.
  Escribir(wrapper, "#!/bin/sh\nexec script -qec '" + (prog.path() / "Updater").string() + "' /dev/null\n");
  ::chmod(wrapper.c_str(), 0755);
  prueba::Salida s = prueba::Ejecutar(wrapper, "n\n", {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string()});
  EXPECT_EQ(s.status, 0);
  // The status lines as always (the terminal turns each line break into CR LF), the progress
  // drawn over itself from 0 % and ended at 100 % before the next status text.
  EXPECT_NE(s.out.find("Descargando 1 de 1 actualizaciones\r\n\r\x1b[K0%  Velocidad: 0 kb/s"), std::string::npos) << s.out;
  // The carriage return goes back to the first column and ESC [K erases the rest of the line, so a
  // shorter text leaves no remains of a longer one.
  EXPECT_NE(s.out.find("\r\x1b[K100%  Velocidad: "), std::string::npos) << s.out;
  EXPECT_NE(s.out.find(" kb/s\r\nInstalando actualizaciones\r\n"), std::string::npos) << s.out;
}

TEST_F(UpdaterTest, AFailureIsShownAndEndsWithStatus1) {
  Publicar("updater.txt", "4#" + Url("p/falta.zip"));
  prueba::Salida s = Run("");
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 1 actualizaciones\n"
            "Valdoria - Brisvel\nNo se pudieron descargar las actualizaciones: " + Url("p/falta.zip") +
                " (el servidor respondió con el estado HTTP 404). No se instaló nada; se volverá a intentar en el "
                "próximo inicio.\n");
  // The version must stay at 3 after a failure, otherwise the next start would take update 4 as
  // installed and not try it again.
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
}

TEST_F(UpdaterTest, ASettingsFileThatIsAFifoStopsTheRunInsteadOfHangingIt) {
  // Nothing newer is on offer, so the failure expected below can come only from the settings file.
  Publicar("updater.txt", "3#" + Url("3.zip"));
  for (const char* name : {"Updater.ini", "Configs.ini"}) {
    SCOPED_TRACE(name);
    const std::string before = Leer(prog.path() / name);
    // The name has to be free before a FIFO can be created there.
    std::filesystem::remove(prog.path() / name);
    prueba::Salida s;
    {
      platform::TestFifo fifo(prog.path() / name);
      s = Run("");
      EXPECT_FALSE(fifo.blocked());
    }
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.out.find("Valdoria - Brisvel\nNo se pudo leer la configuración: no se pudo leer " +
                         (prog.path() / name).string() + ": es una tubería (FIFO), no un archivo normal.\n"),
              std::string::npos)
        << s.out;
    // A FIFO still at this path could block the write that follows, as opening one for writing
    // waits for a reader. Restoring the file lets the second pass fail on Configs.ini alone, with
    // Updater.ini sound again.
    std::filesystem::remove(prog.path() / name);
    Escribir(prog.path() / name, before);
  }
}

TEST_F(UpdaterTest, WithTheHostDownAndAMirrorBusyTheRunIsServedByTheNextMirror) {
  prueba::EspejosDePrueba espejos(www.path());
  espejos.Preparar(prog.path());

  prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  espejos.Comprobar(s.out, prog.path());
  // This record stays in TMP after a successful run, unlike the downloads. It lists the busy
  // mirror before the one that served the files.
  EXPECT_EQ(Leer(prog.path() / "TMP" / ".espejos"),
            "valdoria-espejos 1\n" + espejos.ocupado.Host() + "\n" + espejos.sano.Host() + "\n");

  espejos.ComprobarOcupado(prog.path(), [this] { return Run(""); });
}

TEST_F(UpdaterTest, ADownloadKilledMidwayIsResumedByTheNextStart) {
  // The first half comes at once, then a trickle: time enough to see a resumable record and kill.
  platform::TempFolder logs;
  platform::TestNginx lento(www.path(), "location /lento/ { limit_rate_after 512k; limit_rate 64k; } access_log " +
                                            (logs.path() / "access.log").string() + ";");
  Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=" + lento.Host() + "\r\n");
  // The bytes are pseudo-random, so compression could not shrink the archive below the rate
  // limit's threshold. The fixed seed gives the same data in each run.
  std::string datos(1 << 20, '\0');
  uint32_t x = 12345;
  for (char& c : datos) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::filesystem::create_directories(www.path() / "lento");
  platform::testzip::WriteZip(www.path() / "lento" / "grande.zip", {{"Datos/grande.bin", 'f', datos}});
  Publicar("updater.txt", "4#http://" + lento.Host() + "/lento/grande.zip");

  const std::string program = (prog.path() / "Updater").string();
  // envp only points into these strings, so vars must not change or go away before posix_spawn
  // returns.
  std::vector<std::string> vars = {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string(), "UPDATER_TERMINAL=1"};
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  // The program is spawned directly because Run returns only once it has ended, and this test
  // needs its pid while the download is under way.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto record = prog.path() / "TMP" / ".grande.zip.part-info";
  bool resumable = false;
  for (int i = 0; i < 2000 && !resumable; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A record counts once it has a largo line with a value other than 0. Looking for the line
    // itself as well rejects a record that does not hold it yet. The wait ends after about 20 s.
    resumable = std::filesystem::exists(record) && Leer(record).find("\nlargo 0\n") == std::string::npos &&
                Leer(record).find("\nlargo ") != std::string::npos;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Asserted only after the kill and the wait, so a failure here leaves no updater running behind
  // the test.
  ASSERT_TRUE(resumable);
  EXPECT_TRUE(std::filesystem::exists(prog.path() / "TMP" / ".grande.zip.part"));
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);

  prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of binary data.
  EXPECT_TRUE(Leer(prog.path() / "Datos" / "grande.bin") == datos);
  EXPECT_NE(Leer(prog.path() / "Configs.ini").find("version= 4"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
  // The second start asked only for what was missing.
  const std::string log = Leer(logs.path() / "access.log");
  // Status 206 is the answer to a range request; a download begun again from the first byte would
  // be logged with 200.
  EXPECT_NE(log.find("\"GET /lento/grande.zip HTTP/1.1\" 206 "), std::string::npos) << log;
}

}  // namespace
}  // namespace updater
