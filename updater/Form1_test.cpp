// The built program's real window under Xvfb: screenshots while the list is fetched and at the
// question, the window's size, barra's gradient, estado's text, and the answer by key press.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/ui/ClassicMsgBox.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureFile.h"
#include "platform/os/TempFolder.h"
#include "testing/TestHttpServer.h"
#include "updater/Form1Frame.h"
#include "updater/ProgresoDescargas.h"
#include "testing/UpdaterProcess.h"
#include "testing/XvfbTools.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using namespace std::chrono_literals;
using namespace prueba;

// Checks the box `id` in a screenshot of the whole screen: inside the screen, centred on the
// window, and showing exactly what the box draws for `text` (the whole text, the icon, the buttons).
void ExpectBox(const std::string& display, const std::string& window, const std::string& id,
               const std::filesystem::path& shot_path, const std::string& text, int32_t style) {
  // Geometry is compared in screen pixels on an 800 x 600 screen. The centres may differ by 1
  // because halving an odd size drops half a pixel.
  const Geometry w = GeometryOf(display, window), b = GeometryOf(display, id);
  EXPECT_GE(b.x, 0);
  EXPECT_GE(b.y, 0);
  EXPECT_LE(b.x + b.width, 800);
  EXPECT_LE(b.y + b.height, 600);
  EXPECT_LE(std::abs((b.x + b.width / 2) - (w.x + w.width / 2)), 1) << "not centred on the window";
  EXPECT_LE(std::abs((b.y + b.height / 2) - (w.y + w.height / 2)), 1) << "not centred on the window";
  platform::ClassicMsgBox expected(text, style, 800, 600);
  // The sizes must agree before the pixels are compared, because the loops below index the drawn
  // box with the measured size.
  ASSERT_EQ(b.width, expected.width());
  ASSERT_EQ(b.height, expected.height());
  const caption::PicturePtr drawn = expected.Draw();
  caption::PicturePtr shot;
  // Starting at -1 makes the loop run at least once; 0 means that every pixel matched.
  int differing = -1;
  // The box may need a moment for its first frame.
  for (int i = 0; i < 50 && differing != 0; ++i) {
    // The root window is captured, not the box alone, so the box's position is added to each index
    // below.
    Command("DISPLAY=" + display + " import -window root " + shot_path.string());
    shot = platform::LoadPicture(shot_path);
    differing = 0;
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        // The mask drops the top byte, alpha, and compares only the colours.
        differing += (shot->Pixels[static_cast<size_t>((b.y + y) * shot->Width + b.x + x)] & 0xFFFFFF) !=
                     (drawn->Pixels[static_cast<size_t>(y * drawn->Width + x)] & 0xFFFFFF);
      }
    }
    if (differing != 0) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(differing, 0) << "the box on screen is not the box as drawn";
  // The icon's own colour: the blue "i" or the red disc.
  const uint32_t own = (style & 0x70) == platform::kMsgBoxCritical ? 0xFF0000FFu : 0xFFFF0000u;
  int icon = 0;
  // Counts exact matches of that colour in the 32 x 32 square that starts 13 pixels inside the
  // box.
  for (int y = 13; y < 45; ++y) {
    for (int x = 13; x < 45; ++x) icon += shot->Pixels[static_cast<size_t>((b.y + y) * shot->Width + b.x + x)] == own;
  }
  EXPECT_GT(icon, 40) << "no icon";
}

// A server whose list is held back until `lista` is set, with one package of a known length sent
// half at once, then one more byte a moment later (so that a live window redraws with exactly 50 %),
// then the rest once `paquete` is set. The program folder is laid out for it, Updater.ini with
// `ajustes` added.
struct DescargaRetenida {
  std::atomic<bool> lista{false}, paquete{false}, half_sent{false};
  const std::string bytes = std::string(1000000, 'p');
  platform::TempFolder prog;
  platform::TestHttpServer http;

  explicit DescargaRetenida(const std::string& ajustes) {
    http.server.Get("/updater.txt", [this](const httplib::Request&, httplib::Response& r) {
      for (int i = 0; i < 1000 && !lista; ++i) std::this_thread::sleep_for(10ms);
      r.set_content("2#" + http.Url("/lento.bin"), "text/plain");
    });
    http.server.Get("/lento.bin", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(bytes.size(), "application/octet-stream",
                             [this](size_t offset, size_t length, httplib::DataSink& sink) {
                               if (offset == 0) {
                                 sink.write(bytes.data(), bytes.size() / 2);
                                 std::this_thread::sleep_for(400ms);
                                 sink.write(bytes.data(), 1);
                                 half_sent = true;
                                 for (int i = 0; i < 1000 && !paquete; ++i) std::this_thread::sleep_for(10ms);
                                 return true;
                               }
                               sink.write(bytes.data() + offset, length);
                               return true;
                             });
    });
    http.Start();
    prueba::InstalarPrograma(UPDATER_PROGRAMA, prog.path());
    std::filesystem::copy_file(UPDATER_MODULO_VENTANA,
                               prog.path() / std::filesystem::path(UPDATER_MODULO_VENTANA).filename());
    prueba::Escribir(prog.path() / "Configs.ini", "[INIT]\r\nversion=1\r\n");
    prueba::Escribir(prog.path() / "Updater.ini",
                     "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) + "\r\n" + ajustes);
    std::filesystem::create_directory(prog.path() / "TMP");
    prueba::Escribir(prog.path() / "Valdoria.exe", "#!/bin/sh\necho iniciado > iniciado.txt\n");
    ::chmod((prog.path() / "Valdoria.exe").c_str(), 0755);
  }
  // The handlers let go before the server stops.
  ~DescargaRetenida() { lista = true, paquete = true; }

  // Starts the program on `display`, as a player would.
  pid_t Start(const std::string& display) const {
    return Spawn({(prog.path() / "Updater").string()},
                 {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string(), "DISPLAY=" + display});
  }

  // Waits for the held byte to be sent: the window is mid-download.
  void WaitForHalf() {
    for (int i = 0; i < 1000 && !half_sent; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(half_sent) << "the package was not asked for";
  }
};

// Answers the question with Return: the run ends with status 0, has started the game and
// recorded version 2.
void AnswerYesAndExpectTheGame(const std::string& display, const std::string& box, Proceso& updater,
                               const std::filesystem::path& prog) {
  Command("DISPLAY=" + display + " xdotool windowfocus --sync " + box + " key Return");
  EXPECT_EQ(WaitForExit(updater), 0) << "the updater did not end well after the answer";
  for (int i = 0; i < 500 && !std::filesystem::exists(prog / "iniciado.txt"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(prog / "iniciado.txt")) << "Yes did not start the game";
  EXPECT_NE(prueba::Leer(prog / "Configs.ini").find("version= 2"), std::string::npos);
}

// By default the window is the stored form: mid-download porcentaje still shows "100%", barra is
// full and velocidad shows "Velocidad: 0 kb/s", the client area pixel for pixel the stored
// form's drawing with estado's text. The window carries the form's icon in both sizes.
TEST(Form1, ByDefaultTheWindowKeepsItsStoredDisplaysAndCarriesBothIcons) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);
  DescargaRetenida servidor("");
  Proceso updater{servidor.Start(x.display())};
  ASSERT_GT(updater.pid, 0);
  const std::string window = WaitForWindow(x.display(), "Brisvel");
  ASSERT_FALSE(window.empty()) << "no window";
  ExpectTheFormsIcons(x.display(), window);

  Form1Frame stored;
  EXPECT_EQ(DifferingFromShots(x.display(), window, artefacts / "updater-window.png", stored.Compose()), 0)
      << "the window while the list is fetched is not the stored form";
  servidor.lista = true;
  servidor.WaitForHalf();
  // Past the time a live window would take to redraw its progress.
  std::this_thread::sleep_for(2 * ProgresoDescargas::kIntervalo);
  stored.SetCaption("Descargando 1 de 1 actualizaciones");
  EXPECT_EQ(DifferingFromShots(x.display(), window, artefacts / "updater-downloading.png", stored.Compose()), 0)
      << "mid-download the window is not the stored form with estado's text";
  servidor.paquete = true;

  const std::string box = WaitForWindow(x.display(), "Valdoria - Brisvel");
  ASSERT_FALSE(box.empty()) << "no question";
  AnswerYesAndExpectTheGame(x.display(), box, updater, servidor.prog.path());
}

// With Progreso=1 porcentaje, barra and velocidad show the download's progress.
TEST(Form1, WithProgresoTheWindowShowsTheDownloadAndAsksWithABox) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);
  DescargaRetenida servidor("Progreso=1\r\n");
  Proceso updater{servidor.Start(x.display())};
  ASSERT_GT(updater.pid, 0);

  // While the list is held back the window shows its stored texts.
  const std::string window = WaitForWindow(x.display(), "Brisvel");
  ASSERT_FALSE(window.empty()) << "no window";
  const std::string info = Command("DISPLAY=" + x.display() + " xwininfo -id " + window);
  EXPECT_NE(info.find("Width: 408"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 249"), std::string::npos) << info;
  const auto fetching = artefacts / "updater-fetching.png";
  const caption::PicturePtr shot = ShotOfTheFetchingWindow(x.display(), window, fetching);
  ExpectTheFetchingFrame(*shot);

  servidor.lista = true;
  // Mid-download: porcentaje "50%", barra drawn to half its width (the artwork shows past it),
  // velocidad no longer "Velocidad: 0 kb/s".
  servidor.WaitForHalf();
  const auto downloading = artefacts / "updater-progreso.png";
  auto bar_end = [&](const caption::StdPicture& p) {
    int last = -1;
    for (int col = 48; col < 48 + 209; ++col) {
      if (p.Pixels[static_cast<size_t>(208 * p.Width + col)] == shot->Pixels[static_cast<size_t>(208 * shot->Width + col)]) last = col;
    }
    return last;
  };
  caption::PicturePtr mid;
  for (int i = 0; i < 50 && (!mid || bar_end(*mid) != 48 + 209 / 2 - 1); ++i) {
    std::this_thread::sleep_for(100ms);
    Command("DISPLAY=" + x.display() + " import -window " + window + " " + downloading.string());
    mid = platform::LoadPicture(downloading);
  }
  EXPECT_EQ(bar_end(*mid), 48 + 209 / 2 - 1) << "barra is not drawn to 50 %";
  int velocidad_changed = 0;
  for (int y = 230; y < 245; ++y) {
    for (int xx = 48; xx < 160; ++xx) {
      velocidad_changed += mid->Pixels[static_cast<size_t>(y * mid->Width + xx)] != shot->Pixels[static_cast<size_t>(y * shot->Width + xx)];
    }
  }
  EXPECT_GT(velocidad_changed, 0) << "velocidad shows no speed";
  servidor.paquete = true;

  const std::string box = WaitForWindow(x.display(), "Valdoria - Brisvel");
  ASSERT_FALSE(box.empty()) << "no question";
  ExpectBox(x.display(), window, box, artefacts / "updater-question.png",
            "La descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?",
            platform::kMsgBoxYesNo | platform::kMsgBoxInformation);
  // After the downloads the whole bar again.
  caption::PicturePtr after = platform::LoadPicture(artefacts / "updater-question.png");
  const Geometry w = GeometryOf(x.display(), window);
  EXPECT_EQ(after->Pixels[static_cast<size_t>((w.y + 208) * after->Width + w.x + 250)],
            shot->Pixels[static_cast<size_t>(208 * shot->Width + 250)]);
  AnswerYesAndExpectTheGame(x.display(), box, updater, servidor.prog.path());
}

// The other boxes, in an environment without a UTF-8 locale: the error box (answered with a mouse
// click on "Aceptar") and the no-updates box (answered with Escape), each with its whole text.
TEST(Form1, TheErrorAndNoUpdatesBoxesShowTheirWholeTextAndAnswerMouseAndEscape) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);
  platform::TestHttpServer http;
  std::atomic<bool> publicada{false};
  http.server.Get("/updater.txt", [&](const httplib::Request&, httplib::Response& r) {
    if (!publicada) {
      r.status = 404;
      return;
    }
    r.set_content("1#" + http.Url("/1.zip"), "text/plain");
  });
  http.Start();
  platform::TempFolder prog;
  prueba::InstalarPrograma(UPDATER_PROGRAMA, prog.path());
  std::filesystem::copy_file(UPDATER_MODULO_VENTANA, prog.path() / std::filesystem::path(UPDATER_MODULO_VENTANA).filename());
  prueba::Escribir(prog.path() / "Configs.ini", "[INIT]\r\nversion=1\r\n");
  prueba::Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) +
                                                   "\r\nWebSite=www.valdoria.example\r\n");
  std::filesystem::create_directory(prog.path() / "TMP");

  struct Case {
    bool publicada;
    int32_t style;
    std::string answer;  // xdotool's way to answer, given the box
    int status;
    std::string shot;
  };
  const Case cases[] = {{false, platform::kMsgBoxCritical, "click", 1, "updater-error.png"},
                        {true, platform::kMsgBoxInformation, "Escape", 0, "updater-no-updates.png"}};
  for (const Case& c : cases) {
    publicada = c.publicada;
    // The box's text as the terminal mode prints it: the title line, then the text. With
    // UPDATER_TERMINAL=1 the run stays in the terminal although a display is there, and loads no
    // window library; checking no signature, it loads no crypto library.
    platform::TempFolder loader_log;
    const prueba::Salida terminal =
        prueba::Ejecutar(prog.path() / "Updater", "",
                         {"PATH=/usr/bin:/bin", "UPDATER_TERMINAL=1", "DISPLAY=" + x.display(), "LD_DEBUG=files",
                          "LD_DEBUG_OUTPUT=" + (loader_log.path() / "ld").string()});
    EXPECT_EQ(terminal.status, c.status);
    std::string loaded;
    for (const auto& f : std::filesystem::directory_iterator(loader_log.path())) loaded += prueba::Leer(f.path());
    EXPECT_NE(loaded.find("libcurl"), std::string::npos) << "no loader log";
    for (const char* library :
         {"libSDL2", "libfontconfig", "libfreetype", "UpdaterWindow", "libX11", "libarchive", "libgcrypt",
          "libgpg-error", "UpdaterCrypto"}) {
      EXPECT_EQ(loaded.find(library), std::string::npos) << library << " loaded in the terminal";
    }
    const size_t title = terminal.out.find("Valdoria - Brisvel\n");
    ASSERT_NE(title, std::string::npos) << terminal.out;
    std::string text = terminal.out.substr(title + 19);
    text.pop_back();
    ASSERT_FALSE(text.empty());

    Proceso updater{Spawn({(prog.path() / "Updater").string()}, {"PATH=/usr/bin:/bin", "DISPLAY=" + x.display()})};
    const std::string window = WaitForWindow(x.display(), "Brisvel");
    const std::string box = WaitForWindow(x.display(), "Valdoria - Brisvel");
    ASSERT_FALSE(box.empty()) << "no box";
    ExpectBox(x.display(), window, box, artefacts / c.shot, text, c.style);
    if (c.answer == "click") {
      platform::ClassicMsgBox drawn(text, c.style, 800, 600);
      const Geometry b = GeometryOf(x.display(), box);
      const platform::ClassicMsgBox::Button& ok = drawn.buttons()[0];
      Command("DISPLAY=" + x.display() + " xdotool mousemove " + std::to_string(b.x + ok.x + ok.width / 2) + " " +
              std::to_string(b.y + ok.y + ok.height / 2) + " click 1");
    } else {
      Command("DISPLAY=" + x.display() + " xdotool windowfocus --sync " + box + " key " + c.answer);
    }
    EXPECT_EQ(WaitForExit(updater), c.status) << c.shot;
  }
}

}  // namespace
}  // namespace updater
