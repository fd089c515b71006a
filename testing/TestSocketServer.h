// A raw TCP server on 127.0.0.1 and a free port for the HTTP transfer's tests, on both builds: each
// connection gets a thread of its own that answers with exactly the bytes and pauses a test
// scripts, faults included (silence, a trickle, a cut). The destructor stops it: every connection
// is closed and every thread joined.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class TestSocketServer {
 public:
#ifdef _WIN32
  using Socket = SOCKET;
  static constexpr Socket kNone = INVALID_SOCKET;
  static void Close(Socket s) { ::closesocket(s); }
  static constexpr int kNoSignal = 0;
#else
  using Socket = int;
  static constexpr Socket kNone = -1;
  static void Close(Socket s) { ::close(s); }
  static constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

  // One accepted connection, as its handler sees it.
  class Connection {
   public:
    Connection(Socket s, const std::atomic<bool>& stopping) : socket_(s), stopping_(stopping) {}
    // The request's head, up to its blank line ("" when the peer closed first).
    std::string ReadHead() {
      std::string head;
      char c = 0;
      while (head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(std::chrono::hours(1)) || ::recv(socket_, &c, 1, 0) != 1) return "";
        head += c;
      }
      return head;
    }
    // The path that a request's head asks for ("GET /a/b HTTP/1.1" gives "/a/b").
    static std::string PathOf(const std::string& head) {
      const size_t start = head.find(' ') + 1;
      return head.substr(start, head.find(' ', start) - start);
    }
    // False once the peer is gone.
    bool Send(std::string_view bytes) {
      while (!bytes.empty()) {
        const auto n = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), kNoSignal);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
      }
      return true;
    }
    // Waits `d`, or less when the server stops. False when it stopped.
    bool Pause(std::chrono::milliseconds d) {
      const auto end = std::chrono::steady_clock::now() + d;
      while (std::chrono::steady_clock::now() < end) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return !stopping_;
    }
    // Says nothing until the peer closes the connection or the server stops.
    void Hold() {
      char c = 0;
      while (!stopping_) {
        if (Readable(std::chrono::milliseconds(0)) && ::recv(socket_, &c, 1, 0) <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }

   private:
    // Whether a byte (or the peer's close) can be read within `d`, looking every 20 ms whether the
    // server stops meanwhile.
    template <typename Duration>
    bool Readable(Duration d) {
      const auto end = std::chrono::steady_clock::now() + d;
      do {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        timeval tv{0, 20'000};
        if (::select(static_cast<int>(socket_) + 1, &set, nullptr, nullptr, &tv) > 0) return true;
      } while (!stopping_ && std::chrono::steady_clock::now() < end);
      return false;
    }
    Socket socket_;
    const std::atomic<bool>& stopping_;
  };
  using Handler = std::function<void(Connection&)>;

  explicit TestSocketServer(Handler handler) : handler_(std::move(handler)) {
#ifdef _WIN32
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("test server: no Winsock");
#endif
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ == kNone || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("test server: no port");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~TestSocketServer() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    Close(listener_);
#ifdef _WIN32
    ::WSACleanup();
#endif
  }
  TestSocketServer(const TestSocketServer&) = delete;
  TestSocketServer& operator=(const TestSocketServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Connections accepted so far.
  int accepted() const { return accepted_; }

 private:
  void Accept() {
    while (!stopping_) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(listener_, &set);
      timeval tv{0, 20'000};
      if (::select(static_cast<int>(listener_) + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
      const Socket s = ::accept(listener_, nullptr, nullptr);
      if (s == kNone) continue;
      ++accepted_;
      connections_.emplace_back([this, s] {
        Connection c(s, stopping_);
        handler_(c);
        Close(s);
      });
    }
  }

  Handler handler_;
  Socket listener_ = kNone;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::list<std::thread> connections_;  // touched only by the acceptor until it has been joined
};

}  // namespace platform
