// The Windows build's Updater.exe end to end under Wine, in terminal mode (UPDATER_TERMINAL=1):
// copied into a program folder of its own with a Windows program standing in for the game, served
// by a real nginx on 127.0.0.1, answers on standard input. Run by the Windows stage of the tests,
// in that stage's Wine prefix (WINEPREFIX), after the Windows build, with VALDORIA_WINDOWS_E2E=1;
// elsewhere (a developer's ctest of the Linux build) they skip when the build or the prefix is
// missing. One more runs its real window on an X server of its own (Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/crypto/Crypto.h"
#include "platform/os/TempFolder.h"
#include "testing/TestChangingFile.h"
#include "testing/TestHttpServer.h"
#include "testing/TestNginx.h"
#include "testing/TestPartialDownload.h"
#include "testing/TestZip.h"
#include "testing/EspejosDePrueba.h"
#include "testing/UpdaterProcess.h"
#include "testing/WindowsStage.h"
#include "testing/XvfbTools.h"
#include "testing/ArchivoDePrueba.h"
#include "testing/InstalacionDePrueba.h"
#include "updater/release/Codificacion.h"
#include "updater/release/FechaUtc.h"
#include "updater/release/Manifiesto.h"

namespace updater {
namespace {

using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

constexpr const char* kConfigs = "[INIT]\r\nversion=3\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n";

class UpdaterWindows : public prueba::InstalacionDePrueba<prueba::WindowsStageTest> {
 protected:
  void SetUp() override {
    WindowsStageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Instalar(UPDATER_WINDOWS_PROGRAMA, "Updater.exe", kConfigs);
    std::filesystem::copy_file(VALDORIA_DE_PRUEBA, prog.path() / "Valdoria.exe");
    EscribirUpdaterIni("WebSite=www.valdoria.example\r\n");
  }

  std::vector<std::string> WineEnvironment() const {
    return prueba::EntornoWine(prefix_, home.path());
  }

  prueba::Salida Run(const std::string& input) {
    std::vector<std::string> env = WineEnvironment();
    env.push_back("UPDATER_TERMINAL=1");
    return prueba::Ejecutar("/usr/bin/wine", input, env, {(prog.path() / "Updater.exe").string()});
  }

  // Every name in the program folder, folders marked with a final "/".
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(prog.path())) {
      names.insert(std::filesystem::relative(e.path(), prog.path()).generic_string() + (e.is_directory() ? "/" : ""));
    }
    return names;
  }

  // Wine keeps files of its own in HOME: not in the program folder, whose every name is checked.
  platform::TempFolder home;
};

TEST_F(UpdaterWindows, NoUpdatesAvailable) {
  Publicar("updater.txt", "3#" + Url("3.zip"));
  const prueba::Salida s = Run("");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\n"
            "No hay actualizaciones disponibles\n"
            "Valdoria - Brisvel\n"
            "No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en www.valdoria.example .\n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdaterWindows, UpdatesInstalledThenTheGameStarted) {
  platform::TempFolder zips;
  platform::testzip::WriteZip(zips.path() / "8.zip", {{"Graficos/", 'd', ""}, {"graficos/Nuevo.txt", 'f', "nuevo"}});
  Publicar("updater.txt", "5#" + Url("p/7.map") + "#8#" + Url("p/8.zip"));
  Publicar("p/7.map", "MAPA");
  Publicar("p/8.zip", Leer(zips.path() / "8.zip"));
  std::filesystem::create_directory(prog.path() / "graficos");

  prueba::Salida s = Run("S\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 2 actualizaciones\n"
            "Descargando 2 de 2 actualizaciones\nInstalando actualizaciones\nEl juego fue actualizado correctamente\n"
            "Valdoria - Brisvel\nLa descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?\n(S/N) \n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"),
            "[INIT]\r\nversion= 8\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR"),
            BytesCabecera(7, 11) + "MAPA" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 4}}));
  EXPECT_EQ(Leer(prog.path() / "graficos/Nuevo.txt"), "nuevo");
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
  for (int i = 0; i < 1000 && !std::filesystem::exists(prog.path() / "iniciado.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Leer(prog.path() / "iniciado.txt"), "0\n") << "started with no arguments in the program folder";
}

TEST_F(UpdaterWindows, AHostilePackageChangesNothingAndAFailedDownloadStopsTheRun) {
  platform::TempFolder zips;
  platform::testzip::WriteZip(zips.path() / "4.zip", {{"bien.txt", 'f', "x"}, {"../fuera.txt", 'f', "x"}});
  Publicar("updater.txt", "4#" + Url("p/4.zip"));
  Publicar("p/4.zip", Leer(zips.path() / "4.zip"));
  const std::set<std::string> before = Names();
  prueba::Salida s = Run("n\n");
  EXPECT_NE(s.out.find("Se rechazó el paquete 4.zip: la entrada \"../fuera.txt\" sale de la carpeta de destino"),
            std::string::npos)
      << s.out;
  EXPECT_FALSE(std::filesystem::exists(prog.path().parent_path() / "fuera.txt"));
  EXPECT_FALSE(std::filesystem::exists(prog.path() / "bien.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));

  Escribir(prog.path() / "Configs.ini", kConfigs);
  Publicar("updater.txt", "4#" + Url("p/falta.zip"));
  s = Run("");
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.out,
            "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 1 actualizaciones\n"
            "Valdoria - Brisvel\nNo se pudieron descargar las actualizaciones: " + Url("p/falta.zip") +
                " (el servidor respondió con el estado HTTP 404). No se instaló nada; se volverá a intentar en el "
                "próximo inicio.\n");
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
  EXPECT_EQ(Names(), before);
}

// A package that carries a new Updater.exe while Updater.exe runs: the run succeeds, the new
// version takes the program's name once the run has ended, and the next run leaves nothing behind.
TEST_F(UpdaterWindows, ANewUpdaterInAPackageTakesItsPlaceWhenTheRunHasEnded) {
  const std::string viejo = Leer(prog.path() / "Updater.exe");
  const std::string nuevo = viejo + "VERSION-NUEVA";  // trailing bytes: it still starts
  platform::TempFolder zips;
  platform::testzip::WriteZip(zips.path() / "6.zip", {{"updater.exe", 'f', nuevo}, {"Leeme.txt", 'f', "6"}});
  Publicar("updater.txt", "6#" + Url("p/6.zip"));
  Publicar("p/6.zip", Leer(zips.path() / "6.zip"));

  prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(Leer(prog.path() / "Leeme.txt"), "6");
  // A copy of the program waits for it to end, then renames the staged version over it.
  const auto copiaViva = [] {
    for (const auto& p : std::filesystem::directory_iterator("/proc")) {
      if (Leer(p.path() / "cmdline").find(".Updater.exe.old-") != std::string::npos) return true;
    }
    return false;
  };
  for (int i = 0; i < 3000 && (Leer(prog.path() / "Updater.exe") != nuevo || copiaViva()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Leer(prog.path() / "Updater.exe"), nuevo);
  EXPECT_FALSE(std::filesystem::exists(prog.path() / ".Updater.exe.new"));

  const std::set<std::string> antes = Names();
  s = Run("");
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find("No hay actualizaciones disponibles\n"), std::string::npos) << s.out;
  std::set<std::string> esperados;
  for (const std::string& n : antes) {
    if (!n.starts_with(".Updater.exe.")) esperados.insert(n);
  }
  EXPECT_EQ(Names(), esperados) << "what the replacement left is gone";
  EXPECT_NE(antes, esperados) << "the copy that finished it was there";
}

// The list and its signature are asked for fresh, as the packages are: a proxy's old copy of either
// would hide a release or fail its check. A signature that cannot be had tells the player what to do.
TEST_F(UpdaterWindows, TheListAndItsSignatureAreAskedForFresh) {
  std::mutex m;
  std::vector<std::string> pedidos;
  platform::TestHttpServer http;
  const auto anotar = [&](const httplib::Request& q) {
    std::lock_guard<std::mutex> lock(m);
    pedidos.push_back(q.path + " " + q.get_header_value("Cache-Control") + " " + q.get_header_value("Pragma"));
  };
  http.server.Get("/updater.txt", [&](const httplib::Request& q, httplib::Response& r) {
    anotar(q);
    r.set_content("4#" + http.Url("/p/4.map"), "text/plain");
  });
  http.server.Get("/updater.txt.sig", [&](const httplib::Request& q, httplib::Response& r) {
    anotar(q);
    r.status = 404;
  });
  http.Start();
  Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) +
                                            "\r\nWebSite=www.valdoria.example\r\nPublicKey=" +
                                            "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=\r\n");
  const prueba::Salida s = Run("");
  http.Stop();
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.out.find("Valdoria - Brisvel\nNo se pudo comprobar que la actualización publicada sea auténtica, así "
                       "que no se instaló nada y el juego sigue como estaba. Inténtelo de nuevo más tarde; si el "
                       "problema continúa, consulte la página oficial en www.valdoria.example . Detalle: no se pudo "
                       "descargar la firma de la lista, http://127.0.0.1:" +
                       std::to_string(http.port()) +
                       "/updater.txt.sig (el servidor respondió con el estado HTTP 404).\n"),
            std::string::npos)
      << s.out;
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(pedidos, (std::vector<std::string>{"/updater.txt no-cache no-cache", "/updater.txt.sig no-cache no-cache"}));
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
}

TEST_F(UpdaterWindows, WithTheHostDownAndAMirrorBusyTheRunIsServedByTheNextMirror) {
  prueba::EspejosDePrueba espejos(www.path());
  espejos.Preparar(prog.path());

  const prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  espejos.Comprobar(s.out, prog.path());
  espejos.ComprobarOcupado(prog.path(), [this] { return Run(""); });
}

TEST_F(UpdaterWindows, FilesElsewhereUnderTheUpdatersNamesAreNeverWrittenThrough) {
  Publicar("updater.txt", "5#" + Url("p/7.map"));
  Publicar("p/7.map", "MAPA");
  platform::TempFolder outside;
  const std::string victim(5000, 'o');
  Escribir(outside.path() / "victima", victim);
  // A partial download that is another name of a file elsewhere, with a record to resume it.
  std::filesystem::create_hard_link(outside.path() / "victima", prog.path() / "TMP" / ".7.map.part");
  Escribir(prog.path() / "TMP" / ".7.map.part-info", platform::test::PartialRecordText(Url("p/7.map"), "\"v\"", 3000));
  prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(Leer(outside.path() / "victima"), victim);
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR").substr(6, 4), "MAPA");
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));

  // A downloads folder that leads to another folder: refused, nothing there deleted or written.
  Escribir(prog.path() / "Configs.ini", kConfigs);
  Escribir(outside.path() / ".1.BMP.part-Ab12Cd", "x");
  std::filesystem::remove(prog.path() / "TMP");
  std::filesystem::create_directory_symlink(outside.path(), prog.path() / "TMP");
  s = Run("");
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.out.find("es un enlace a otra carpeta"), std::string::npos) << s.out;
  EXPECT_TRUE(std::filesystem::exists(outside.path() / ".1.BMP.part-Ab12Cd"));
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "7.map"));
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
}

// What an earlier run kept of 7.map, as its partial file and record: `kept` bytes of `bytes`.
void Conservado(const std::filesystem::path& prog, const std::string& url, const std::string& validator,
                const std::string& bytes) {
  Escribir(prog / "TMP" / ".7.map.part", bytes);
  Escribir(prog / "TMP" / ".7.map.part-info", platform::test::PartialRecordText(url, validator, bytes.size()));
}

std::string Mapa() {
  std::string content;
  for (int i = 0; content.size() < 20000; ++i) content += "linea " + std::to_string(i) + " del mapa\n";
  return content;
}

// `server` serves a list of 7.map (version 5) on itself, signed for `content` by a new key; the
// installation in `prog` trusts that key, takes `server` for the list's host (with `mas` further
// settings) and has version 3.
void PublicarMapaFirmado(platform::test::TestChangingFile& server, const std::string& content,
                         const std::filesystem::path& prog, const std::string& mas = "") {
  const std::string list = "5#" + server.Url("/7.map");
  server.Put("/updater.txt", list);
  const platform::Ed25519KeyPair par = platform::GenerateEd25519();
  const std::vector<release::PaqueteFirmado> firmados{
      {platform::Sha256Of(content), content.size(), server.Url("/7.map")}};
  server.Put("/updater.txt.sig", release::FirmarManifiesto(par.privateKey, platform::Sha256Of(list),
                                                           release::AhoraUtc() + 86400, firmados));
  Escribir(prog / "Updater.ini", "[Updater]\r\nHost=" + server.Host() + "\r\nPublicKey=" +
                                    release::Base64(par.publicKey) + "\r\n" + mas);
  Escribir(prog / "Configs.ini", kConfigs);
}

TEST_F(UpdaterWindows, ASignedPackageWhoseKeptPartWasSpoiledIsDownloadedWholeInTheSameRun) {
  const std::string content = Mapa();
  Publicar("updater.txt", "5#" + Url("p/7.map"));
  Publicar("p/7.map", content);
  const platform::Ed25519KeyPair par = platform::GenerateEd25519();
  const std::vector<release::PaqueteFirmado> firmados{{platform::Sha256Of(content), content.size(), Url("p/7.map")}};
  Publicar("updater.txt.sig", release::FirmarManifiesto(par.privateKey, platform::Sha256Of(Leer(www.path() / "updater.txt")),
                                                        release::AhoraUtc() + 86400, firmados));
  Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=" + nginx.Host() + "\r\nPublicKey=" +
                                            release::Base64(par.publicKey) + "\r\n");
  // nginx's own validator, so that the kept part is resumed.
  httplib::Client client("127.0.0.1", std::stoi(nginx.Host().substr(nginx.Host().find(':') + 1)));
  const auto head = client.Head("/p/7.map");
  ASSERT_TRUE(head && head->has_header("ETag"));
  Conservado(prog.path(), Url("p/7.map"), head->get_header_value("ETag"), std::string(5000, '?'));
  const prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR").substr(6, content.size()), content);
  EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
}

TEST_F(UpdaterWindows, APartialAnswerFromAnotherByteStartsOverFromTheFirst) {
  const std::string content = Mapa();
  platform::TestHttpServer http;
  std::vector<std::string> ranges;
  http.server.Get("/updater.txt", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content("5#" + http.Url("/7.map"), "text/plain");
  });
  http.server.Get("/7.map", [&](const httplib::Request& q, httplib::Response& r) {
    ranges.push_back(q.get_header_value("Range"));
    r.set_header("ETag", "\"v1\"");
    if (q.has_header("Range")) {  // whatever was asked, the bytes from 1000 on
      r.status = 206;
      r.set_header("Content-Range", "bytes 1000-" + std::to_string(content.size() - 1) + "/" + std::to_string(content.size()));
      r.set_content(content.substr(1000), "application/octet-stream");
    } else {
      r.set_content(content, "application/octet-stream");
    }
  });
  http.Start();
  Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) + "\r\n");
  Conservado(prog.path(), http.Url("/7.map"), "\"v1\"", content.substr(0, 5000));
  const prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=5000-", ""}));
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR").substr(6, content.size()), content);
}

// The connection drops mid-package and the resumed answer brings another file's bytes under the
// same validator: the package is downloaded whole once more in the same run, and only a whole copy
// that differs too fails the run, with nothing installed and the version unchanged.
TEST_F(UpdaterWindows, ASignedPackageThatChangedBetweenTwoAnswersIsDownloadedWholeOnceMore) {
  const std::string content = Mapa();
  std::string other = content;
  other[15000] = '!';
  for (const bool whole_differs_too : {false, true}) {
    SCOPED_TRACE(whole_differs_too ? "the whole copy differs too" : "the whole copy is right");
    const std::string mapas = Leer(prog.path() / "Mapas/Mapas.VDR");
    platform::test::TestChangingFile server("/7.map", {content, other, whole_differs_too ? other : content, 8000});
    PublicarMapaFirmado(server, content, prog.path());
    const prueba::Salida s = Run("n\n");
    EXPECT_EQ(server.ranges(), (std::vector<std::string>{"", "bytes=8000-", ""}));
    EXPECT_TRUE(std::filesystem::is_empty(prog.path() / "TMP"));
    if (whole_differs_too) {
      EXPECT_EQ(s.status, 1);
      EXPECT_NE(s.out.find(server.Url("/7.map") + " (no coincide con su firma: su SHA-256 es otro)"), std::string::npos)
          << s.out;
      EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR"), mapas);
      EXPECT_EQ(Leer(prog.path() / "Configs.ini"), kConfigs);
    } else {
      EXPECT_EQ(s.status, 0) << s.out;
      EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR").substr(6, content.size()), content);
      EXPECT_NE(Leer(prog.path() / "Configs.ini").find("version= 5\r\n"), std::string::npos);
    }
  }
}

// The list's host cuts the connection mid-package and its mirror continues it from another copy
// under the same validator: the whole download that follows comes from the host, not from the
// mirror that sent the wrong bytes, and the package installs.
TEST_F(UpdaterWindows, TheWholeRetryOfAPackageThatAMirrorSentWrongComesFromTheHost) {
  const std::string content = Mapa();
  std::string other = content;
  other[15000] = '!';
  platform::test::TestChangingFile host("/7.map", {content, content, content, 8000});
  platform::test::TestChangingFile wrong("/7.map", {other, other, other, other.size()});
  PublicarMapaFirmado(host, content, prog.path(), "Mirrors=" + wrong.Host() + "\r\n");
  const prueba::Salida s = Run("n\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(wrong.ranges(), std::vector<std::string>{"bytes=8000-"});
  EXPECT_EQ(host.ranges(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR").substr(6, content.size()), content);
  EXPECT_NE(Leer(prog.path() / "Configs.ini").find("version= 5\r\n"), std::string::npos);
}

// The real window under Wine on an X server with no window manager: the client area, barra and
// estado by pixels while the list is held back; mid-download porcentaje, barra and velocidad as
// stored (the client area outside estado as in the first frame), or with Progreso=1 showing the
// progress; the form's icon in both sizes; then the question box answered with Return (its default
// button, Yes), which starts the game. The screenshots stay in the build's artefacts.
TEST_F(UpdaterWindows, TheRealWindowShowsTheRunAndTheQuestionIsAnsweredByKey) {
  using namespace std::chrono_literals;
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);
  struct Case {
    std::string ajustes;
    bool live;
    std::string name;
  };
  for (const Case& c : {Case{"", false, "updater-windows"}, Case{"Progreso=1\r\n", true, "updater-windows-progreso"}}) {
    SCOPED_TRACE(c.name);
    prueba::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The list is held back until the window has been looked at, the package's second half until
    // the window has been looked at mid-download.
    std::atomic<bool> release{false}, release_download{false}, half_sent{false};
    struct Release {
      std::atomic<bool>& flag;
      std::atomic<bool>& download;
      ~Release() { flag = true, download = true; }
    } release_on_exit{release, release_download};
    platform::TestHttpServer http;
    http.server.Get("/updater.txt", [&](const httplib::Request&, httplib::Response& r) {
      for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(10ms);
      r.set_content("4#" + http.Url("/p/4.map"), "text/plain");
    });
    http.server.Get("/p/4.map", [&](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(4, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("MA", 2);
          half_sent = true;
          for (int i = 0; i < 3000 && !release_download; ++i) std::this_thread::sleep_for(10ms);
          return true;
        }
        sink.write("PA", 2);
        return true;
      });
    });
    http.Start();
    Escribir(prog.path() / "Configs.ini", kConfigs);
    Escribir(prog.path() / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
    Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) + "\r\n" + c.ajustes);

    std::vector<std::string> env = WineEnvironment();
    env.push_back("DISPLAY=" + x.display());
    // The prefix's own desktop was made with no display, and its windows can go nowhere: the
    // program runs on a desktop of its own, made on this display (Wine then draws the frame itself).
    prueba::Proceso desktop{prueba::Spawn(
        {"/usr/bin/wine", "explorer", "/desktop=Valdoria", (prog.path() / "Updater.exe").string()}, env)};
    ASSERT_GT(desktop.pid, 0);

    const std::string window = prueba::WaitForWindow(x.display(), "Brisvel", 2000);
    ASSERT_FALSE(window.empty()) << "no window";
    prueba::ExpectTheFormsIcons(x.display(), window);
    // The client area lies inside Wine's frame: borders of one width at the sides and the bottom,
    // the caption above.
    const prueba::Geometry w = prueba::GeometryOf(x.display(), window);
    const int border = (w.width - 408) / 2, caption = w.height - 249 - border;
    EXPECT_EQ(w.width, 408 + 2 * border);
    EXPECT_GT(border, 0);
    EXPECT_GT(caption, border);
    const prueba::Geometry client{w.x + border, w.y + caption, 408, 249};
    const std::string client_area =
        "root -crop 408x249+" + std::to_string(client.x) + "+" + std::to_string(client.y) + " +repage";
    const caption::PicturePtr shot =
        prueba::ShotOfTheFetchingWindow(x.display(), client_area, artefacts / (c.name + "-fetching.png"));
    prueba::ExpectTheFetchingFrame(*shot);

    release = true;
    for (int i = 0; i < 3000 && !half_sent; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(half_sent) << "the package was not asked for";
    // Pixels outside estado (32, 144, 249 x 49) that differ from the first frame, once estado shows
    // the download's text: none as stored, barra's and porcentaje's with the live progress.
    const std::filesystem::path downloading = artefacts / (c.name + "-downloading.png");
    caption::PicturePtr mid;
    int changed = -1;
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(100ms);
      prueba::Command("DISPLAY=" + x.display() + " import -window " + client_area + " " + downloading.string());
      mid = platform::LoadPicture(downloading);
      if (mid->Width != 408 || mid->Height != 249) continue;
      int estado_changed = 0;
      changed = 0;
      for (int y = 0; y < 249; ++y) {
        for (int xx = 0; xx < 408; ++xx) {
          const size_t p = static_cast<size_t>(y * 408 + xx);
          const bool differs = (mid->Pixels[p] & 0xFFFFFF) != (shot->Pixels[p] & 0xFFFFFF);
          const bool in_estado = xx >= 32 && xx < 32 + 249 && y >= 144 && y < 144 + 49;
          (in_estado ? estado_changed : changed) += differs;
        }
      }
      if (estado_changed > 0 && (changed > 0) == c.live) break;
    }
    if (c.live) {
      EXPECT_GT(changed, 0) << "porcentaje, barra and velocidad show no progress";
    } else {
      EXPECT_EQ(changed, 0) << "porcentaje, barra or velocidad changed mid-download";
    }
    release_download = true;

    const std::string box = prueba::WaitForWindow(x.display(), "Valdoria - Brisvel", 2000);
    ASSERT_FALSE(box.empty()) << "no question";
    // The screen at the question, cut to the window and the box, for the README.
    const prueba::Geometry b = prueba::GeometryOf(x.display(), box);
    const int left = std::min(client.x, b.x), top = std::min(client.y, b.y);
    const int right = std::max(client.x + client.width, b.x + b.width);
    const int bottom = std::max(client.y + client.height, b.y + b.height);
    const std::filesystem::path question = artefacts / (c.name + "-question.png");
    // The box may need a moment for its first frame: its text is drawn in black.
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(100ms);
      prueba::Command("DISPLAY=" + x.display() + " import -window root -crop " + std::to_string(right - left) + "x" +
                      std::to_string(bottom - top) + "+" + std::to_string(left) + "+" + std::to_string(top) +
                      " +repage " + question.string());
      const caption::PicturePtr at = platform::LoadPicture(question);
      int black = 0;
      for (int y = b.y - top; y < b.y - top + b.height; ++y) {
        for (int xx = b.x - left; xx < b.x - left + b.width; ++xx) {
          black += (at->Pixels[static_cast<size_t>(y * at->Width + xx)] & 0xFFFFFF) == 0;
        }
      }
      if (black > 100) break;
    }
    prueba::Command("DISPLAY=" + x.display() + " xdotool windowfocus --sync " + box + " key Return");

    // The desktop ends with its last window: the updater's and the game's.
    EXPECT_EQ(prueba::WaitForExit(desktop), 0) << "the updater did not end after the answer";
    for (int i = 0; i < 1000 && !std::filesystem::exists(prog.path() / "iniciado.txt"); ++i) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(Leer(prog.path() / "iniciado.txt"), "0\n") << "Yes did not start the game";
    std::filesystem::remove(prog.path() / "iniciado.txt");
    EXPECT_EQ(Leer(prog.path() / "Configs.ini"),
              "[INIT]\r\nversion= 4\r\nResolucion=800x600\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
    EXPECT_EQ(Leer(prog.path() / "Mapas/Mapas.VDR"),
              BytesCabecera(4, 11) + "MAPA" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 4}}));
  }
}

}  // namespace
}  // namespace updater
