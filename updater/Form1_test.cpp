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

#include "platform/PictureFile.h"
#include "platform/TempFolder.h"
#include "platform/TestHttpServer.h"
#include "updater/archive/ArchivoDePrueba.h"

extern char** environ;

namespace updater {
namespace {

using namespace std::chrono_literals;

// Output of a shell command (tools of the X server: xwininfo, import, xdotool).
std::string Command(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env, int out_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = env;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// An X server of its own on a free display number, stopped by the destructor.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                 {}, -1);
    ::close(fds[1]);
    char buffer[32] = {};
    ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buffer, static_cast<size_t>(n - (buffer[n - 1] == '\n' ? 1 : 0)));
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A started process, killed when the test ends early.
struct Proceso {
  pid_t pid = -1;
  ~Proceso() {
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// The id of the top-level window titled `title`, or "" when there is none yet.
std::string WindowId(const std::string& display, const std::string& title) {
  std::string tree = Command("DISPLAY=" + display + " xwininfo -root -tree");
  size_t at = tree.find("\"" + title + "\"");
  if (at == std::string::npos) return "";
  size_t start = tree.rfind("0x", at);
  return tree.substr(start, tree.find(' ', start) - start);
}

// Waits until a window titled `title` is on screen and returns its id ("" after 10 s). The window
// system may replace the first window it made while a window is set up, so only a window that is
// viewable when asked counts.
std::string WaitForWindow(const std::string& display, const std::string& title) {
  for (int i = 0; i < 1000; ++i) {
    std::string id = WindowId(display, title);
    if (!id.empty() &&
        Command("DISPLAY=" + display + " xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos) {
      return id;
    }
    std::this_thread::sleep_for(10ms);
  }
  return "";
}

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const caption::StdPicture& p, int x, int y) {
  uint32_t v = p.Pixels[static_cast<size_t>(y) * static_cast<size_t>(p.Width) + static_cast<size_t>(x)];
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

// Pure white pixels in the rectangle at (x, y) of w x h: letters drawn in the default fill colour.
int WhitePixels(const caption::StdPicture& p, int x, int y, int w, int h) {
  int white = 0;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      Rgb c = PixelAt(p, xx, yy);
      white += c.r == 255 && c.g == 255 && c.b == 255;
    }
  }
  return white;
}

TEST(Form1, TheRealWindowShowsTheRunAndAsksWithABox) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  platform::TempFolder prog;
  const std::filesystem::path artefacts = std::filesystem::path(VALDORIA_BINARY_DIR) / "artefacts";
  std::filesystem::create_directories(artefacts);

  std::atomic<bool> release{false};
  platform::TestHttpServer http;
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release_on_exit{release};
  http.server.Get("/updater.txt", [&](const httplib::Request&, httplib::Response& r) {
    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
    r.set_content("2#" + http.Url("/readme.txt"), "text/plain");
  });
  http.server.Get("/readme.txt", [](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); });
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
  // The first frame follows the mapping at once; on a busy machine the screenshot is taken again
  // until it shows estado's text.
  const auto fetching = artefacts / "updater-fetching.png";
  caption::PicturePtr shot;
  for (int i = 0; i < 50 && (!shot || WhitePixels(*shot, 32, 144, 249, 49) == 0); ++i) {
    std::this_thread::sleep_for(100ms);
    Command("DISPLAY=" + x.display() + " import -window " + window + " " + fetching.string());
    shot = platform::LoadPicture(fetching);
    ASSERT_EQ(shot->Width, 408);
    ASSERT_EQ(shot->Height, 249);
  }

  // barra (48, 207) 209 x 17: the gradient runs from the dull red at the top to orange at the bottom,
  // away from porcentaje's "100%" in its middle.
  Rgb top = PixelAt(*shot, 60, 208), bottom = PixelAt(*shot, 60, 222);
  EXPECT_LT(std::abs(top.r - 128) + std::abs(top.g - 64) + std::abs(top.b - 64), 40) << top.r << "," << top.g << "," << top.b;
  EXPECT_LT(std::abs(bottom.r - 255) + std::abs(bottom.g - 128) + std::abs(bottom.b - 0), 40)
      << bottom.r << "," << bottom.g << "," << bottom.b;
  // estado (32, 144) 249 x 49 holds its text in white letters.
  EXPECT_GT(WhitePixels(*shot, 32, 144, 249, 49), 100);

  release = true;
  const std::string box = WaitForWindow(x.display(), "Valdoria - Brisvel");
  ASSERT_FALSE(box.empty()) << "no question";
  std::this_thread::sleep_for(200ms);
  Command("DISPLAY=" + x.display() + " import -window root " + (artefacts / "updater-question.png").string());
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

}  // namespace
}  // namespace updater
