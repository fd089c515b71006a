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

#include "platform/ClassicMsgBox.h"
#include "platform/MsgBox.h"
#include "platform/PictureFile.h"
#include "platform/TempFolder.h"
#include "platform/TestHttpServer.h"
#include "updater/UpdaterProcess.h"
#include "updater/XvfbTools.h"
#include "updater/archive/ArchivoDePrueba.h"

namespace updater {
namespace {

using namespace std::chrono_literals;
using namespace prueba;

// Checks the box `id` in a screenshot of the whole screen: inside the screen, centred on the
// window, and showing exactly what the box draws for `text` (the whole text, the icon, the buttons).
void ExpectBox(const std::string& display, const std::string& window, const std::string& id,
               const std::filesystem::path& shot_path, const std::string& text, int32_t style) {
  const Geometry w = GeometryOf(display, window), b = GeometryOf(display, id);
  EXPECT_GE(b.x, 0);
  EXPECT_GE(b.y, 0);
  EXPECT_LE(b.x + b.width, 800);
  EXPECT_LE(b.y + b.height, 600);
  EXPECT_LE(std::abs((b.x + b.width / 2) - (w.x + w.width / 2)), 1) << "not centred on the window";
  EXPECT_LE(std::abs((b.y + b.height / 2) - (w.y + w.height / 2)), 1) << "not centred on the window";
  platform::ClassicMsgBox expected(text, style, 800, 600);
  ASSERT_EQ(b.width, expected.width());
  ASSERT_EQ(b.height, expected.height());
  const caption::PicturePtr drawn = expected.Draw();
  caption::PicturePtr shot;
  int differing = -1;
  // The box may need a moment for its first frame.
  for (int i = 0; i < 50 && differing != 0; ++i) {
    Command("DISPLAY=" + display + " import -window root " + shot_path.string());
    shot = platform::LoadPicture(shot_path);
    differing = 0;
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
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
  for (int y = 13; y < 45; ++y) {
    for (int x = 13; x < 45; ++x) icon += shot->Pixels[static_cast<size_t>((b.y + y) * shot->Width + b.x + x)] == own;
  }
  EXPECT_GT(icon, 40) << "no icon";
}

TEST(Form1, TheRealWindowShowsTheRunAndAsksWithABox) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  platform::TempFolder prog;
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);

  std::atomic<bool> release{false}, release_download{false}, half_sent{false};
  platform::TestHttpServer http;
  struct Release {
    std::atomic<bool>& flag;
    std::atomic<bool>& download;
    ~Release() { flag = true, download = true; }
  } release_on_exit{release, release_download};
  http.server.Get("/updater.txt", [&](const httplib::Request&, httplib::Response& r) {
    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
    r.set_content("2#" + http.Url("/lento.bin"), "text/plain");
  });
  // One package of a known length sent half at once, then one more byte a moment later (so that
  // the window redraws with exactly 50 %), then the rest when the test has looked.
  const std::string paquete(1000000, 'p');
  http.server.Get("/lento.bin", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(paquete.size(), "application/octet-stream",
                           [&](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset == 0) {
                               sink.write(paquete.data(), paquete.size() / 2);
                               std::this_thread::sleep_for(400ms);
                               sink.write(paquete.data(), 1);
                               half_sent = true;
                               for (int i = 0; i < 1000 && !release_download; ++i) std::this_thread::sleep_for(10ms);
                               return true;
                             }
                             sink.write(paquete.data() + offset, length);
                             return true;
                           });
  });
  http.Start();

  std::filesystem::copy_file(UPDATER_PROGRAMA, prog.path() / "Updater");
  std::filesystem::copy_file(UPDATER_MODULO_VENTANA, prog.path() / std::filesystem::path(UPDATER_MODULO_VENTANA).filename());
  prueba::Escribir(prog.path() / "Configs.ini", "[INIT]\r\nversion=1\r\n");
  prueba::Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=127.0.0.1:" + std::to_string(http.port()) + "\r\n");
  std::filesystem::create_directory(prog.path() / "TMP");
  prueba::Escribir(prog.path() / "Valdoria.exe", "#!/bin/sh\necho iniciado > iniciado.txt\n");
  ::chmod((prog.path() / "Valdoria.exe").c_str(), 0755);

  Proceso updater{Spawn({(prog.path() / "Updater").string()},
                         {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string(), "DISPLAY=" + x.display()})};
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

  release = true;
  // Mid-download: porcentaje "50%", barra drawn to half its width (the artwork shows past it),
  // velocidad no longer "Velocidad: 0 kb/s".
  for (int i = 0; i < 1000 && !half_sent; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(half_sent) << "the package was not asked for";
  const auto downloading = artefacts / "updater-downloading.png";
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
  release_download = true;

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
  Command("DISPLAY=" + x.display() + " xdotool windowfocus --sync " + box + " key Return");

  int status = -1;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = ::waitpid(updater.pid, &status, WNOHANG) == updater.pid;
    if (!ended) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(ended) << "the updater did not end after the answer";
  updater.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < 500 && !std::filesystem::exists(prog.path() / "iniciado.txt"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(prog.path() / "iniciado.txt")) << "Yes did not start the game";
  EXPECT_NE(prueba::Leer(prog.path() / "Configs.ini").find("version= 2"), std::string::npos);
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
  std::filesystem::copy_file(UPDATER_PROGRAMA, prog.path() / "Updater");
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
    // window library; installing nothing, it loads no zip library either.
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
         {"libSDL2", "libfontconfig", "libfreetype", "UpdaterWindow", "libX11", "libarchive", "UpdaterZip"}) {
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
