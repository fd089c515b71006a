// A real nginx on 127.0.0.1 serving a folder, for end-to-end tests: the configuration goes into a
// temporary folder, the server listens on a free port, and the destructor stops it.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/os/TempFolder.h"

extern char** environ;

namespace platform {

// A port of 127.0.0.1 where nobody listens, for as long as it lives: a socket bound to it and never
// listening refuses every connection and keeps the port from any other bind (a port merely found
// free could be taken by another test's server meanwhile).
class ClosedPort {
 public:
  ClosedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      throw std::runtime_error("no closed port");
    }
    port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() { ::close(fd_); }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

class TestNginx {
 public:
  // Serves the files below `root` (which must stay alive as long as the server); `server` holds
  // further directives of the server block (a location with a rate limit, an access log). It
  // listens on `port`, or on a free port when 0.
  explicit TestNginx(const std::filesystem::path& root, const std::string& server = "", int port = 0) {
    // A port found free can be taken before nginx binds it (by another test's server or a client's
    // socket): nginx then ends without listening, and a free port is tried anew.
    for (int attempt = 0;; ++attempt) {
      port_ = port != 0 ? port : FreePort();
      Start(root, server);
      if (Listening()) return;
      Stop();
      if (port != 0 || attempt == 4) throw std::runtime_error("test nginx: not listening");
    }
  }

  ~TestNginx() { Stop(); }
  TestNginx(const TestNginx&) = delete;
  TestNginx& operator=(const TestNginx&) = delete;

  int port() const { return port_; }
  // The server's own folder (configuration, logs).
  const std::filesystem::path& folder() const { return dir_.path(); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // A port of 127.0.0.1 that was free a moment ago: nothing listens there.
  static int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

 private:
  void Start(const std::filesystem::path& root, const std::string& server) {
    const std::string d = dir_.path().string();
    std::filesystem::remove(dir_.path() / "nginx.pid");
    std::ofstream(dir_.path() / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
        << "error_log " << d << "/error.log;\nevents { worker_connections 512; }\nhttp {\n"
        << "  access_log off;\n  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
        << "/proxy;\n  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
        << "  scgi_temp_path " << d << "/scgi;\n  types { application/zip zip; text/plain txt; }\n"
        << "  server { listen 127.0.0.1:" << port_ << "; root " << root.string() << "; " << server << " }\n}\n";
    std::string prefix = d + "/", conf = d + "/nginx.conf", log = d + "/error.log";
    std::string program = "/usr/sbin/nginx";
    char* argv[] = {program.data(), const_cast<char*>("-p"), prefix.data(), const_cast<char*>("-c"), conf.data(),
                    const_cast<char*>("-e"), log.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      pid_ = 0;
      throw std::runtime_error("test nginx: cannot start /usr/sbin/nginx");
    }
  }

  // Whether this nginx listens: it writes its pid file only once its socket is bound, so a server
  // of someone else's on the same port is not taken for it.
  bool Listening() {
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      if (std::filesystem::exists(dir_.path() / "nginx.pid") && Accepts()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  bool Accepts() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  TempFolder dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace platform
