// Tools of the window tests under Xvfb: an X server of their own, started processes, windows found
// by title, screenshots read by pixels.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>

#include "caption/StdPicture.h"
#include "platform/PictureFile.h"

extern char** environ;

namespace updater::prueba {

using namespace std::chrono_literals;

// Output of a shell command (tools of the X server: xwininfo, import, xdotool).
inline std::string Command(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

inline pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env, int out_fd = -1) {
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
inline std::string WindowId(const std::string& display, const std::string& title) {
  std::string tree = Command("DISPLAY=" + display + " xwininfo -root -tree");
  size_t at = tree.find("\"" + title + "\"");
  if (at == std::string::npos) return "";
  size_t start = tree.rfind("0x", at);
  return tree.substr(start, tree.find(' ', start) - start);
}

// Waits until a window titled `title` is on screen and returns its id ("" after `tries` looks, about
// 10 s by default). The window system may replace the first window it made while a window is set
// up, so only a window that is viewable when asked counts.
inline std::string WaitForWindow(const std::string& display, const std::string& title, int tries = 1000) {
  for (int i = 0; i < tries; ++i) {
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
inline Rgb PixelAt(const caption::StdPicture& p, int x, int y) {
  uint32_t v = p.Pixels[static_cast<size_t>(y) * static_cast<size_t>(p.Width) + static_cast<size_t>(x)];
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

// Pure white pixels in the rectangle at (x, y) of w x h: letters drawn in the default fill colour.
inline int WhitePixels(const caption::StdPicture& p, int x, int y, int w, int h) {
  int white = 0;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      Rgb c = PixelAt(p, xx, yy);
      white += c.r == 255 && c.g == 255 && c.b == 255;
    }
  }
  return white;
}

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};
// Where the window `id` lies on the screen.
inline Geometry GeometryOf(const std::string& display, const std::string& id) {
  const std::string info = Command("DISPLAY=" + display + " xwininfo -id " + id);
  auto value = [&info](const std::string& key) {
    size_t at = info.find(key);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
  };
  return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
}

// Waits for the program to end; returns its exit status, or -1 after 10 s.
inline int WaitForExit(Proceso& p) {
  int status = -1;
  for (int i = 0; i < 1000; ++i) {
    if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
      p.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// A screenshot of the updater's client area (408 x 249) at `path`, taken again on a busy machine
// until it shows estado's text: the first frame follows the mapping at once. `window` is import's
// choice of what to take: a window id, or the root with a -crop.
inline caption::PicturePtr ShotOfTheFetchingWindow(const std::string& display, const std::string& window,
                                                   const std::filesystem::path& path) {
  caption::PicturePtr shot;
  for (int i = 0; i < 50 && (!shot || WhitePixels(*shot, 32, 144, 249, 49) == 0); ++i) {
    std::this_thread::sleep_for(100ms);
    Command("DISPLAY=" + display + " import -window " + window + " " + path.string());
    shot = platform::LoadPicture(path);
    EXPECT_EQ(shot->Width, 408);
    EXPECT_EQ(shot->Height, 249);
    if (shot->Width != 408 || shot->Height != 249) break;
  }
  return shot;
}

// The window while the list is fetched. barra (48, 207) 209 x 17: the gradient runs from the dull
// red at the top to orange at the bottom, away from porcentaje's "100%" in its middle. estado
// (32, 144) 249 x 49 holds its text in white letters.
inline void ExpectTheFetchingFrame(const caption::StdPicture& shot) {
  ASSERT_EQ(shot.Width, 408);
  ASSERT_EQ(shot.Height, 249);
  Rgb top = PixelAt(shot, 60, 208), bottom = PixelAt(shot, 60, 222);
  EXPECT_LT(std::abs(top.r - 128) + std::abs(top.g - 64) + std::abs(top.b - 64), 40) << top.r << "," << top.g << "," << top.b;
  EXPECT_LT(std::abs(bottom.r - 255) + std::abs(bottom.g - 128) + std::abs(bottom.b - 0), 40)
      << bottom.r << "," << bottom.g << "," << bottom.b;
  EXPECT_GT(WhitePixels(shot, 32, 144, 249, 49), 100);
}

// The images of the window's _NET_WM_ICON, in the order given, as pictures (0xAABBGGRR).
inline std::vector<caption::StdPicture> IconsOf(const std::string& display, const std::string& window) {
  const std::string out = Command("DISPLAY=" + display + " xprop -notype -id " + window + " 32c _NET_WM_ICON");
  std::vector<uint64_t> values;
  const size_t equals = out.find('=');
  for (const char* c = equals == std::string::npos ? "" : out.c_str() + equals + 1; *c != '\0';) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(c, &end, 10);
    if (end == c) {
      ++c;
    } else {
      values.push_back(v);
      c = end;
    }
  }
  std::vector<caption::StdPicture> icons;
  for (size_t at = 0; at + 2 <= values.size();) {
    caption::StdPicture icon;
    icon.Width = static_cast<int>(values[at]);
    icon.Height = static_cast<int>(values[at + 1]);
    const size_t n = static_cast<size_t>(icon.Width) * static_cast<size_t>(icon.Height);
    at += 2;
    if (icon.Width <= 0 || icon.Height <= 0 || values.size() - at < n) break;
    for (size_t i = 0; i < n; ++i, ++at) {  // 0xAARRGGBB
      const uint32_t v = static_cast<uint32_t>(values[at]);
      icon.Pixels.push_back((v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
    }
    icons.push_back(std::move(icon));
  }
  return icons;
}

// The window's icons are the form's two images (in either order), 16 x 16 and 32 x 32, pixel for pixel (the colour
// of a fully transparent pixel does not count).
inline void ExpectTheFormsIcons(const std::string& display, const std::string& window) {
  std::vector<caption::StdPicture> icons = IconsOf(display, window);
  // The order is the window system's: SDL gives them as listed, Wine the big one first.
  std::sort(icons.begin(), icons.end(), [](const auto& a, const auto& b) { return a.Width < b.Width; });
  ASSERT_EQ(icons.size(), 2u) << Command("DISPLAY=" + display + " xprop -id " + window + " _NET_WM_ICON");
  const std::filesystem::path assets = VALDORIA_ASSETS;
  for (const auto& [icon, file] : {std::pair{&icons[0], "icon16.png"}, {&icons[1], "icon32.png"}}) {
    const caption::PicturePtr expected = platform::LoadPicture(assets / file);
    ASSERT_EQ(icon->Width, expected->Width) << file;
    ASSERT_EQ(icon->Height, expected->Height) << file;
    int differing = 0;
    for (size_t i = 0; i < icon->Pixels.size(); ++i) {
      const uint32_t a = icon->Pixels[i], b = expected->Pixels[i];
      differing += (a >> 24) == 0 && (b >> 24) == 0 ? 0 : a != b;
    }
    EXPECT_EQ(differing, 0) << file;
  }
}

// Takes screenshots of `window` (import's choice, as for ShotOfTheFetchingWindow) into `path` until
// one shows `expected` (colours only) or about 5 s have passed; returns how many pixels of the
// last one differ.
inline int DifferingFromShots(const std::string& display, const std::string& window,
                              const std::filesystem::path& path, const caption::StdPicture& expected) {
  int differing = -1;
  for (int i = 0; i < 50 && differing != 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(100ms);
    Command("DISPLAY=" + display + " import -window " + window + " " + path.string());
    const caption::PicturePtr shot = platform::LoadPicture(path);
    if (shot->Width != expected.Width || shot->Height != expected.Height) continue;
    differing = 0;
    for (size_t p = 0; p < shot->Pixels.size(); ++p) {
      differing += (shot->Pixels[p] & 0xFFFFFF) != (expected.Pixels[p] & 0xFFFFFF);
    }
  }
  return differing;
}

}  // namespace updater::prueba
