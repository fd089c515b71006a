// Both builds fail in the same words: each failure is driven once through the Linux Updater and
// once through Updater.exe under Wine, each in a program folder whose name has non-ASCII letters
// ("Valdoria Año 2"), against the same scripted loopback server; what they print and their exit
// statuses must be equal, the program folder's own spelling aside. Run by the Windows stage of the
// tests like the other Updater.exe tests (VALDORIA_WINDOWS_E2E=1); elsewhere it skips.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/os/TempFolder.h"
#include "testing/TestSocketServer.h"
#include "testing/UpdaterProcess.h"
#include "testing/WindowsStage.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using platform::TestSocketServer;
using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using Connection = TestSocketServer::Connection;

constexpr const char* kConfigs = "[INIT]\r\nversion=3\r\n";

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

constexpr const char* kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

struct Case {
  const char* name;
  // The server's answer to one request of `path`.
  std::function<void(Connection&, const std::string& path, const std::string& host)> serve;
  const char* expected;  // part of what both print
  const char* settings = "";  // more lines of [Updater]
  bool other_updater = false;  // another run of the same build holds the folder meanwhile
  bool disk_full = false;      // the disk has 64 KiB free
};

// A file system of its own mounted over `folder` while the object lives, that can be made full: a
// disk that fills up, for both builds alike (Wine passes the system's "no space" on as Windows'
// own). The installation lies inside it, as on a player's disk, and not at its root, which Wine
// shows as a link to another place.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512m") != 0) {
      throw std::runtime_error("cannot mount a small file system (the test needs root)");
    }
  }
  ~SmallFileSystem() { ::umount2(folder_.c_str(), MNT_DETACH); }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Shrinks the file system to what it holds and `bytes` more.
  void LeaveFree(uint64_t bytes) {
    struct statvfs s {};
    if (::statvfs(folder_.c_str(), &s) != 0) throw std::runtime_error("statvfs");
    const uint64_t used = static_cast<uint64_t>(s.f_blocks - s.f_bfree) * s.f_frsize;
    const std::string size = "size=" + std::to_string(used + bytes);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, size.c_str()) != 0) {
      throw std::runtime_error("cannot shrink the small file system");
    }
  }

 private:
  std::filesystem::path folder_;
};

class UpdaterWindowsTexts : public prueba::WindowsStageTest {
 protected:
  // A fresh installation of `build` ("linux" or "windows"), its folder named with non-ASCII letters.
  std::filesystem::path Install(const std::string& build, const Case& c, int port) {
    const std::filesystem::path folder =
        root.path() / build / std::filesystem::path(u8"Juegos") / std::filesystem::path(u8"Valdoria Año 2");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "TMP");
    if (build == "linux") {
      prueba::InstalarPrograma(UPDATER_PROGRAMA, folder);
    } else {
      std::filesystem::copy_file(UPDATER_WINDOWS_PROGRAMA, folder / "Updater.exe");
    }
    Escribir(folder / "Configs.ini", kConfigs);
    // The case's own settings come first: the first of two keys holds.
    Escribir(folder / "Updater.ini", std::string("[Updater]\r\n") + c.settings + "Host=127.0.0.1:" +
                                         std::to_string(port) + "\r\nWebSite=www.valdoria.example\r\n");
    // An archive whose index runs past its end: a patch of it fails.
    Escribir(folder / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{500, 9}}));
    return folder;
  }

  prueba::Salida Run(const std::string& build, const std::filesystem::path& folder) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home.path().string(), "UPDATER_TERMINAL=1"};
    std::vector<std::string> command;
    if (build == "linux") {
      command = {(folder / "Updater").string()};
    } else {
      // Wine reads the Unix names of the installation in the locale's character set.
      env = prueba::EntornoWine(prefix_, home.path());
      env.insert(env.end(), {"UPDATER_TERMINAL=1", "LANG=C.UTF-8"});
      command = {"/usr/bin/wine", (folder / "Updater.exe").string()};
    }
    const std::string program = command.front();
    command.erase(command.begin());
    return prueba::Ejecutar(program, "n\n", env, command);
  }

  // What `build` prints for `c`, its program folder's spelling replaced by <carpeta> and its
  // separators made "/".
  prueba::Salida Texts(const std::string& build, const Case& c) {
    std::atomic<bool> held{false}, release{false};
    std::string host;
    TestSocketServer server([&](Connection& k) {
      const std::string path = Connection::PathOf(k.ReadHead());
      if (c.other_updater && !held.exchange(true)) {  // the other updater's list, held until the run ends
        while (!release && k.Pause(std::chrono::milliseconds(20))) {
        }
        k.Send(Ok("3#http://" + host + "/3.zip"));
      } else if (c.serve) {
        c.serve(k, path, host);
      } else {
        k.Send(kNotFound);
      }
    });
    host = "127.0.0.1:" + std::to_string(server.port());
    std::optional<SmallFileSystem> full;
    if (c.disk_full) full.emplace(root.path() / build);
    const std::filesystem::path folder = Install(build, c, server.port());
    if (full) full->LeaveFree(64 * 1024);
    std::thread other;
    if (c.other_updater) {
      other = std::thread([&] { Run(build, folder); });
      for (int i = 0; i < 6000 && !held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    prueba::Salida s = Run(build, folder);
    release = true;
    if (other.joinable()) other.join();

    std::string windows_folder = "Z:" + folder.string();
    for (char& ch : windows_folder) {
      if (ch == '/') ch = '\\';
    }
    Replace(s.out, windows_folder, "<carpeta>");
    Replace(s.out, folder.string(), "<carpeta>");
    Replace(s.out, "\\", "/");
    Replace(s.out, host, "<servidor>");
    return s;
  }

  platform::TempFolder root, home;
};

TEST_F(UpdaterWindowsTexts, EveryFailureSaysTheSameOnBothBuilds) {
  const std::string package(200 * 1024, 'x');
  const Case cases[] = {
      {"list missing", [](Connection& k, const std::string&, const std::string&) { k.Send(kNotFound); },
       "estado HTTP 404"},
      {"list refused", nullptr, "no se pudo conectar con el servidor", "Host=127.0.0.1:1\r\n"},
      {"list never answered", [](Connection& k, const std::string&, const std::string&) { k.Hold(); },
       "el servidor dejó de enviar datos durante 1 segundos", "StallTimeout=1\r\n"},
      {"package missing",
       [](Connection& k, const std::string& path, const std::string& host) {
         k.Send(path == "/updater.txt" ? Ok("4#http://" + host + "/p/4.zip") : kNotFound);
       },
       "4.zip (el servidor respondió con el estado HTTP 404)"},
      {"package stalled",
       [](Connection& k, const std::string& path, const std::string& host) {
         if (path == "/updater.txt") {
           k.Send(Ok("4#http://" + host + "/p/4.zip"));
         } else if (k.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")) {
           k.Hold();
         }
       },
       "el servidor dejó de enviar datos durante 1 segundos", "StallTimeout=1\r\n"},
      {"disk full",
       [&package](Connection& k, const std::string& path, const std::string& host) {
         k.Send(path == "/updater.txt" ? Ok("4#http://" + host + "/p/4.zip") : Ok(package));
       },
       "<carpeta>/TMP/.4.zip.part: no queda espacio en el disco", "", false, true},
      {"folder held by another updater", nullptr, "El actualizador ya se está ejecutando en esta carpeta", "", true},
      {"patch failure",
       [](Connection& k, const std::string& path, const std::string& host) {
         k.Send(path == "/updater.txt" ? Ok("4#http://" + host + "/p/4.MAP") : Ok("MAPA"));
       },
       "<carpeta>/Mapas/Mapas.VDR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const prueba::Salida linux = Texts("linux", c);
    const prueba::Salida windows = Texts("windows", c);
    EXPECT_NE(linux.out.find(c.expected), std::string::npos) << linux.out;
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.status, linux.status);
  }
}

}  // namespace
}  // namespace updater
