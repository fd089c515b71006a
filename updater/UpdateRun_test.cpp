/*
 * Drives complete update runs against an installation built in a temporary folder and a loopback
 * HTTP server, then checks what they leave behind: files, captions, message boxes and exit status.
 * A test fills `files` with what the server offers, calls Run with the answers to the expected
 * boxes, and reads `box`, `estado` and the folder. Run builds its box, settings, connection and
 * update table anew, while the folder, the served files and the captions carry over. A second Run
 * in a test therefore stands for the program's next start on the same installation.
 */
#include "updater/UpdateRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>


#include <chrono>
#include <thread>

#include "testing/FaultyFileAccess.h"
#include "platform/os/FolderLock.h"
#include "platform/os/TempFolder.h"
#include "testing/TestFileSizeLimit.h"
#include "testing/TestHttpServer.h"
#include "testing/TestZip.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/release/Codificacion.h"
#include "updater/release/ComprobacionFirma.h"
#include "updater/release/Manifiesto.h"

namespace updater {
namespace {

using namespace std::chrono_literals;
using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

// The installed version is 1, so a list entry takes effect from number 2 on. The other key and
// section are there to show that recording a version leaves the rest of the file as it was.
constexpr const char* kConfigs = "[INIT]\r\nversion=1\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n";

// A whole installation in a temporary program folder, served by a loopback server whose files
// the test sets.
class UpdateRunTest : public ::testing::Test {
 public:
  // The server starts last, once its handler is registered. The handler looks in `files` at each
  // request, so a test may fill or change the map after SetUp and between runs.
  void SetUp() override {
    Escribir(dir.path() / "Configs.ini", kConfigs);
    std::filesystem::create_directory(dir.path() / "TMP");
    for (const char* a : {"Graficos/Graficos.VDR", "Graficos/Interface.VDR", "Mapas/Mapas.VDR"}) {
      // An archive without data: a 6-byte header giving 0 as the highest number and 7 as the
      // index's position, counted from 1 and so right behind the header, then one empty 8-byte
      // entry for number 0.
      Escribir(dir.path() / a, BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
    }
    http.server.Get(R"(/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
      // The pattern's group leaves out the leading slash, so keys are bare names such as
      // "updater.txt".
      auto it = files.find(q.matches[1].str());
      if (it == files.end()) {
        r.status = 404;
        return;
      }
      r.set_content(it->second, "application/octet-stream");
    });
    http.Start();
  }

  // Runs the update with the scripted answers; returns the exit status.
  int Run(std::vector<int32_t> answers = {}, platform::FileAccess& archivos = platform::RealFileAccess()) {
    // Kept in the fixture because tests read the boxes after the run has ended. It is replaced
    // here, so shown() covers the latest run only, unlike `estado`, whose captions add up over
    // runs.
    box = std::make_unique<platform::ScriptedMsgBox>(std::move(answers));
    UpdaterSettings settings;
    settings.Host = "127.0.0.1:" + std::to_string(http.port());
    settings.WebSite = "www.valdoria.example";
    settings.Timeouts = {5, 5};
    settings.PublicKey = publicKey;
    auto inet = platform::NewInet(settings.Timeouts);
    EstadoActualizacion run;
    Form_Load(run);
    // No progress display is passed, and `servidores` keeps its null default, so packages come
    // from the servers in their own URLs.
    return Form_Activate(run, {dir.path(), settings, *inet, estado, *box, ahora, nullptr, archivos});
  }

  std::string Url(const std::string& name) const { return http.Url("/" + name); }

  // Titles tell who spoke: a package that could not be patched is reported under "Updater", the
  // run itself under "Valdoria - Brisvel".
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& b : box->shown()) titles.push_back(b.title);
    return titles;
  }

  bool TmpIsEmpty() const { return std::filesystem::is_empty(dir.path() / "TMP"); }

  platform::TempFolder dir;
  platform::TestHttpServer http;
  std::map<std::string, std::string> files;
  RecordingStatusDisplay estado;
  std::unique_ptr<platform::ScriptedMsgBox> box;
  // Declared after `dir`, so a lock still held when a test ends is released before the folder is
  // removed.
  std::unique_ptr<platform::FolderLock> lock;  // another updater's, when a test holds one
  std::string publicKey;
  // Set it before Run to move the clock that a signed list's expiry is compared with.
  std::function<int64_t()> ahora = release::AhoraUtc;
};

TEST_F(UpdateRunTest, NoNewerEntrySaysSoAndTouchesNothing) {
  // Entry 1 equals the installed version and so is not newer.
  files["updater.txt"] = "1#" + Url("1.BMP");
  // The cleanup comes before the list is fetched, so a killed run's partial download goes even
  // when there is nothing to update.
  Escribir(dir.path() / "TMP" / ".1.BMP.part-Ab12Cd", "left by a killed run");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(TmpIsEmpty());
  EXPECT_EQ(estado.captions, std::vector<std::string>{"No hay actualizaciones disponibles"});
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text,
            "No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en www.valdoria.example .");
  EXPECT_EQ(box->shown()[0].title, "Valdoria - Brisvel");
  // 64 is the information icon alone, a box with just an OK button.
  EXPECT_EQ(box->shown()[0].style, 64);
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdateRunTest, InstallsEveryPackageRecordsTheVersionAndAsks) {
  files["updater.txt"] = "2#" + Url("5.bmp") + "#3#" + Url("extras.zip") + "#4#" + Url("readme.txt");
  files["5.bmp"] = "BMP";
  // The archive is built inside the installation only to get its bytes, and removed before the
  // run. Its entry says "graficos" in lower case and must still land in the existing Graficos
  // folder.
  platform::testzip::WriteZip(dir.path() / "z.zip", {{"graficos/nuevo.txt", 'f', "hola"}});
  files["extras.zip"] = Leer(dir.path() / "z.zip");
  std::filesystem::remove(dir.path() / "z.zip");
  files["readme.txt"] = "léame";

  EXPECT_EQ(Run({platform::kMsgBoxNo}), 0);
  EXPECT_EQ(estado.captions, (std::vector<std::string>{
                                 "Descargando actualizaciones", "Descargando 1 de 3 actualizaciones",
                                 "Descargando 2 de 3 actualizaciones", "Descargando 3 de 3 actualizaciones",
                                 "Instalando actualizaciones", "El juego fue actualizado correctamente"}));
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text, "La descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?");
  // 68 = 4 (Yes and No buttons) + 64 (information icon).
  EXPECT_EQ(box->shown()[0].style, 68);
  // The highest installed entry is recorded, and the rewritten line has a space after the equals
  // sign.
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"),
            "[INIT]\r\nversion= 4\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
  // Package 5.bmp fills number 5, so the index grows to six entries, 0 to 5. Its 3 bytes follow
  // the 6-byte header at position 7, counted from 1, which gives the entry {7, 3} and moves the
  // index to 6 + 3 + 1 = 10.
  EXPECT_EQ(Leer(dir.path() / "Graficos/Graficos.VDR"),
            BytesCabecera(5, 10) + "BMP" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 3}}));
  EXPECT_EQ(Leer(dir.path() / "Graficos/nuevo.txt"), "hola");
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(UpdateRunTest, TheInstalledFilesAreOnDiskBeforeTheVersionIsRecorded) {
  files["updater.txt"] = "2#" + Url("extras.zip");
  platform::testzip::WriteZip(dir.path() / "z.zip", {{"graficos/nuevo.txt", 'f', "hola"}});
  files["extras.zip"] = Leer(dir.path() / "z.zip");
  std::filesystem::remove(dir.path() / "z.zip");

  // A flush that fails: the version is not recorded, and the player is told why.
  platform::FaultyFileAccess faulty;
  // Arms the failure for the first operation, which the trace below shows to be the flush of the
  // program folder.
  faulty.Arm(platform::FaultyFileAccess::Fault::kFailOnce, 0);
  EXPECT_EQ(Run({}, faulty), 1);
  EXPECT_EQ(faulty.trace(), std::vector<std::string>{"syncfs " + dir.path().string()});
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_NE(box->shown()[0].text.find("No se pudieron guardar en el disco las actualizaciones instaladas"),
            std::string::npos) << box->shown()[0].text;
  // This unchanged file is what proves the order: had the version been written before the flush,
  // it would already say 2.
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);

  // Left unarmed, it lets the flush through and only records it. The release is installed again
  // from the start, since the failed run left version 1.
  platform::FaultyFileAccess working;
  EXPECT_EQ(Run({platform::kMsgBoxNo}, working), 0);
  EXPECT_EQ(working.trace(), std::vector<std::string>{"syncfs " + dir.path().string()});
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 2\r\n"), std::string::npos);
}

TEST_F(UpdateRunTest, YesStartsTheGameFromTheProgramFolder) {
  files["updater.txt"] = "2#" + Url("readme.txt");
  files["readme.txt"] = "x";
  Escribir(dir.path() / "Valdoria.exe", "#!/bin/sh\npwd > started.txt\n");
  ::chmod((dir.path() / "Valdoria.exe").c_str(), 0755);
  EXPECT_EQ(Run({platform::kMsgBoxYes}), 0);
  const auto started = dir.path() / "started.txt";
  std::error_code ec;
  // The game runs on its own after Run returns, so wait up to 500 × 10 ms = 5 s. The file is
  // missing at first (`ec` is set) and then empty until pwd has written, and both count as not
  // ready.
  for (int i = 0; i < 500 && (std::filesystem::file_size(started, ec) == 0 || ec); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  // The temporary folder's path may pass through links, hence the comparison with its resolved
  // form.
  EXPECT_EQ(Leer(started), std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST_F(UpdateRunTest, ASignedListExpiresByTheLocalClockBeforeAnythingIsDownloaded) {
  const platform::Ed25519KeyPair k = platform::GenerateEd25519();
  publicKey = release::Base64(k.publicKey);
  files["updater.txt"] = "2#" + Url("7.MAP");
  files["7.MAP"] = "MAP";
  constexpr int64_t kCaduca = 1797623420;
  // The signature covers the hash of the exact list text, so the list must be final before this
  // line. The package is bound by hash, size (3 bytes) and URL.
  files["updater.txt.sig"] = release::FirmarManifiesto(k.privateKey, platform::Sha256Of(files["updater.txt"]), kCaduca,
                                                       std::vector<release::PaqueteFirmado>{
                                                           {platform::Sha256Of("MAP"), 3, Url("7.MAP")}});
  // One second past the expiry is refused, and the run further down at exactly kCaduca is
  // accepted: the last second still counts.
  ahora = [] { return kCaduca + 1; };
  EXPECT_EQ(Run(), 1);
  // The first caption announces the downloads, so an empty list shows that the run stopped before
  // them.
  EXPECT_TRUE(estado.captions.empty());
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text, release::TextoParaElJugador("la firma de la lista de actualizaciones caducó el "
                                                              "2026-12-18T19:50:20Z (UTC)",
                                                              "www.valdoria.example"));
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);

  ahora = [] { return kCaduca; };
  EXPECT_EQ(Run({platform::kMsgBoxNo}), 0);
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 2\r\n"), std::string::npos);
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(UpdateRunTest, AKeyChangeIsRecordedInUpdaterIniBeforeAnythingIsDownloaded) {
  const platform::Ed25519KeyPair vieja = platform::GenerateEd25519(), nueva = platform::GenerateEd25519();
  // The old key signs the new one, which lets an installation that knows only the old key accept a
  // list signed by the new key.
  const std::vector<release::ClaveEncadenada> cadena = {
      {nueva.publicKey, platform::SignEd25519(vieja.privateKey, release::TextoDeClave(nueva.publicKey))}};
  publicKey = release::Base64(vieja.publicKey);
  files["updater.txt"] = "2#" + Url("7.MAP");
  files["7.MAP"] = "MAP";
  files["updater.txt.sig"] = release::FirmarManifiesto(
      nueva.privateKey, cadena, platform::Sha256Of(files["updater.txt"]), release::AhoraUtc() + 600,
      std::vector<release::PaqueteFirmado>{{platform::Sha256Of("MAP"), 3, Url("7.MAP")}});
  // The key's line is written as the platform's profile writer writes one; every other byte stays.
  const auto ini = [](const std::string& asignacion) {
    return "[Updater]\nHost=h\n; la clave\n" + asignacion + "\nWebSite=w\n";
  };

  // A file that cannot be replaced stops the run: the player would otherwise go on trusting the old key.
  std::filesystem::create_directory(dir.path() / "Updater.ini");
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_THAT(box->shown()[0].text, ::testing::StartsWith("No se pudo guardar en Updater.ini la nueva clave pública"));
  EXPECT_TRUE(estado.captions.empty());
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);
  EXPECT_TRUE(TmpIsEmpty());

  std::filesystem::remove(dir.path() / "Updater.ini");
  // Only the file gets the new key. Run still passes the old one from `publicKey`, so this run
  // follows the chain from the old key again.
  Escribir(dir.path() / "Updater.ini", ini("PublicKey = " + publicKey));
  EXPECT_EQ(Run({platform::kMsgBoxNo}), 0);
  EXPECT_EQ(Leer(dir.path() / "Updater.ini"), ini("PublicKey=" + release::Base64(nueva.publicKey)));
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 2\r\n"), std::string::npos);
}

// The fault lies in the package itself, so trying again would not help: the version moves on to 3
// past the bad package. The first answer closes the patch error, the second declines to start the
// game.
TEST_F(UpdateRunTest, AFailedPatchIsReportedAndTheRunGoesOn) {
  files["updater.txt"] = "2#" + Url("12a.BMP") + "#3#" + Url("7.MAP");
  files["12a.BMP"] = "bad name";
  files["7.MAP"] = "MAP";
  EXPECT_EQ(Run({platform::kMsgBoxOk, platform::kMsgBoxNo}), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Updater", "Valdoria - Brisvel"}));
  EXPECT_EQ(box->shown()[0].text.rfind("Se ha producido un error mientras se parcheaba. Descripcion: ", 0), 0u);
  EXPECT_EQ(box->shown()[0].style, 0);
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 3\r\n"), std::string::npos);
  // Header 6 + data 3 + eight index entries (0 to 7) of 8 bytes = 73 bytes.
  EXPECT_EQ(Leer(dir.path() / "Mapas/Mapas.VDR").size(), 6u + 3u + 8u * 8u);
  EXPECT_TRUE(TmpIsEmpty());
}

// Here the installation is at fault, not the package, so the version must stay at 1 for the next
// start to try again. Compare the test above, where a bad package name does not hold the version
// back.
TEST_F(UpdateRunTest, APatchThatFailedForTheInstallationsSakeIsTriedAgainNextTime) {
  files["updater.txt"] = "2#" + Url("5.bmp") + "#3#" + Url("7.MAP");
  files["5.bmp"] = "BMP";
  files["7.MAP"] = "MAP";
  const auto graficos = dir.path() / "Graficos/Graficos.VDR";
  const std::string archivo = Leer(graficos);
  std::filesystem::remove(graficos);
  std::filesystem::create_directory(graficos);  // an archive that cannot be opened

  EXPECT_EQ(Run({platform::kMsgBoxOk}), 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Updater", "Valdoria - Brisvel"}));
  EXPECT_NE(box->shown()[0].text.find("es una carpeta"), std::string::npos) << box->shown()[0].text;
  EXPECT_EQ(box->shown()[1].style, 16);
  EXPECT_EQ(box->shown()[1].text, "No se pudieron instalar las actualizaciones 5.bmp. La versión instalada no "
                                  "cambió; se volverá a intentar en el próximo inicio.");
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);
  const std::string mapas = Leer(dir.path() / "Mapas/Mapas.VDR");
  EXPECT_EQ(mapas.size(), 6u + 3u + 8u * 8u);  // the other package went in
  EXPECT_TRUE(TmpIsEmpty());

  // Once the archive is back, the next start installs the release again: the package that went
  // in already leaves its archive as it is.
  std::filesystem::remove(graficos);
  Escribir(graficos, archivo);
  EXPECT_EQ(Run({platform::kMsgBoxNo}), 0);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Valdoria - Brisvel"});
  // Installing 7.MAP a second time leaves the archive identical byte for byte, so repeating a
  // partly installed release does not make it grow.
  EXPECT_EQ(Leer(dir.path() / "Mapas/Mapas.VDR"), mapas);
  // Number 5 needs six entries: 6 + 3 + 48 = 57 bytes.
  EXPECT_EQ(Leer(graficos).size(), 6u + 3u + 8u * 6u);
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 3\r\n"), std::string::npos);
}

struct Stop {
  const char* name;
  // Gets the fixture after `files` and Configs.ini were reset, and prepares the one condition that
  // makes this case fail.
  std::function<void(UpdateRunTest&)> setup;
  const char* reason;  // part of the error box's text
};

TEST_F(UpdateRunTest, EveryRunStoppingFailureIsShownAndEndsWithStatus1) {
  // Fixtures replaced case by case: the test restores the installation between them.
  const Stop cases[] = {
      {"list missing", [](UpdateRunTest&) {}, "estado HTTP 404"},
      {"list without URL", [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("a.zip") + "#3"; },
       "no tiene dirección"},
      {"package missing",
       [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("1.BMP") + "#3#" + t.Url("x.zip"); t.files["1.BMP"] = "B"; },
       "x.zip (el servidor respondió con el estado HTTP 404)"},
      {"damaged zip",
       [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("d.zip"); t.files["d.zip"] = "PK not a zip"; },
       "d.zip"},
      {"name too short", [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("a.b"); t.files["a.b"] = "x"; },
       "demasiado corto"},
      {"stored version too large",
       [](UpdateRunTest& t) { Escribir(t.dir.path() / "Configs.ini", "[INIT]\r\nversion=40000\r\n"); }, "Desbordamiento"},
      {"another updater at work",
       [](UpdateRunTest& t) {
         t.files["updater.txt"] = "2#" + t.Url("r.txt");
         // The lock is taken by the test itself and held through the run. It is released after the
         // checks, or every later case would stop here too.
         t.lock = std::make_unique<platform::FolderLock>(t.dir.path());
       },
       "ya se está ejecutando"},
      {"a list's line break in a package's address",
       [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("x.zip") + "\r\n"; },
       "x.zip\\r\\n ("},
      {"game cannot start",
       [](UpdateRunTest& t) { t.files["updater.txt"] = "2#" + t.Url("r.txt"); t.files["r.txt"] = "x"; },
       "Valdoria.exe"},
  };
  for (const Stop& c : cases) {
    SCOPED_TRACE(c.name);
    files.clear();
    Escribir(dir.path() / "Configs.ini", kConfigs);
    c.setup(*this);
    // Read after the setup, because one case replaces the file with its own.
    const std::string configs = Leer(dir.path() / "Configs.ini");
    // Yes matters to the last case, which fails only once the game is to be started.
    EXPECT_EQ(Run({platform::kMsgBoxYes}), 1);
    ASSERT_FALSE(box->shown().empty());
    // The failure is the last box; the offer to start the game may come before it.
    const auto& last = box->shown().back();
    EXPECT_EQ(last.title, "Valdoria - Brisvel");
    EXPECT_EQ(last.style, 16);
    EXPECT_NE(last.text.find(c.reason), std::string::npos) << last.text;
    // The length 3 keeps the NUL in the set of characters searched for; without it the string
    // would end before the NUL.
    EXPECT_EQ(last.text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << last.text;
    // That case fails after the version was recorded, so its Configs.ini rightly changes.
    if (std::string(c.name) != "game cannot start") {
      EXPECT_EQ(Leer(dir.path() / "Configs.ini"), configs);
    }

    lock.reset();
    // A run that stopped may leave downloaded packages here, which must not reach the next case.
    std::filesystem::remove_all(dir.path() / "TMP");
    std::filesystem::create_directory(dir.path() / "TMP");
    estado.captions.clear();
  }
}

TEST_F(UpdateRunTest, ADownloadsFolderThatIsALinkStopsTheRunAndNothingOutsideIsTouched) {
  platform::TempFolder outside;
  // The name has the form of the leftover that the cleanup deletes in an ordinary TMP, so its
  // survival shows that the cleanup did not follow the link.
  Escribir(outside.path() / ".1.BMP.part-Ab12Cd", "a file of the updater's name forms elsewhere");
  Escribir(outside.path() / ".2.BMP.part", "another");
  std::filesystem::remove(dir.path() / "TMP");
  std::filesystem::create_directory_symlink(outside.path(), dir.path() / "TMP");
  files["updater.txt"] = "2#" + Url("1.BMP");
  files["1.BMP"] = "B";
  EXPECT_EQ(Run(), 1);
  ASSERT_FALSE(box->shown().empty());
  EXPECT_NE(box->shown().back().text.find("es un enlace a otra carpeta"), std::string::npos) << box->shown().back().text;
  EXPECT_EQ(Leer(outside.path() / ".1.BMP.part-Ab12Cd"), "a file of the updater's name forms elsewhere");
  EXPECT_EQ(Leer(outside.path() / ".2.BMP.part"), "another");
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "1.BMP"));
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdateRunTest, AVersionThatCannotBeRecordedStopsTheRun) {
  files["updater.txt"] = "2#" + Url("r.txt");
  files["r.txt"] = "x";
  // A file size limit below the settings file's size makes its rewrite fail, for root too.
  const std::string configs = std::string(kConfigs) + ";" + std::string(20000, 'x') + "\r\n";
  // Over 20000 bytes, well above the 8192 allowed below, while the one-byte package stays under
  // the limit and is downloaded and installed normally.
  Escribir(dir.path() / "Configs.ini", configs);
  int status = 0;
  {
    // The block confines the limit to the run.
    const platform::FileSizeLimit limit(8192);
    status = Run({platform::kMsgBoxYes});
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].style, 16);
  EXPECT_NE(box->shown()[0].text.find("No se pudo guardar la versión instalada (2)"), std::string::npos)
      << box->shown()[0].text;
  // The success caption comes only after the version is recorded, so the player is not told of an
  // update that did not count.
  EXPECT_EQ(estado.captions.back(), "Instalando actualizaciones");
  // The failed rewrite must leave the old settings whole, not cut off at the limit.
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), configs);
}

}  // namespace
}  // namespace updater
