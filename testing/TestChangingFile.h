// For tests, on both builds: a loopback server of fixed files and of one file whose bytes change
// between two answers of one download, as a file replaced on the server between two requests, or
// a mirror with other bytes under the same name, changes them. Its first answer, whole, drops the
// connection after `corte` bytes of `primero`; a range request, under the same validator, is
// answered from `otro`; every later whole request gets `despues`.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testing/TestSocketServer.h"

namespace platform::test {

class TestChangingFile {
 public:
  struct Versions {
    std::string primero, otro, despues;
    size_t corte = 0;
  };

  TestChangingFile(std::string path, Versions versions)
      : path_(std::move(path)), versions_(std::move(versions)),
        server_([this](TestSocketServer::Connection& c) { Answer(c); }) {}

  std::string Url(const std::string& path) const { return server_.Url(path); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(bytes);
  }
  // The Range of every request for the changing file so far ("" for a whole one).
  std::vector<std::string> ranges() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ranges_;
  }

 private:
  static constexpr const char* kValidator = "\"v1\"";

  static std::string HeaderOf(const std::string& head, const std::string& name) {
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const size_t from = at + 4 + name.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }

  static std::string Head(const std::string& status, size_t length, const std::string& more = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(length) + "\r\nETag: " + kValidator +
           "\r\n" + more + "Connection: close\r\n\r\n";
  }

  void Answer(TestSocketServer::Connection& c) {
    const std::string head = c.ReadHead();
    const std::string path = TestSocketServer::Connection::PathOf(head);
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (path != path_) {
        const auto it = files_.find(path);
        answer = it == files_.end() ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                    : Head("200 OK", it->second.size()) + it->second;
      } else {
        const std::string range = HeaderOf(head, "Range");
        ranges_.push_back(range);
        const Versions& v = versions_;
        if (range.starts_with("bytes=") && HeaderOf(head, "If-Range") == kValidator) {
          const size_t from = std::min<size_t>(std::stoul(range.substr(6)), v.otro.size());
          answer = Head("206 Partial Content", v.otro.size() - from,
                        "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(v.otro.size() - 1) +
                            "/" + std::to_string(v.otro.size()) + "\r\n") +
                   v.otro.substr(from);
        } else if (ranges_.size() == 1) {
          answer = Head("200 OK", v.primero.size()) + v.primero.substr(0, v.corte);  // then the connection drops
        } else {
          answer = Head("200 OK", v.despues.size()) + v.despues;
        }
      }
    }
    c.Send(answer);
  }

  const std::string path_;
  const Versions versions_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> ranges_;
  TestSocketServer server_;  // last: stopped first, while what its handler reads still stands
};

}  // namespace platform::test
