#include "platform/net/Inet.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "testing/TestHttpServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

class InetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = http.server;
    s.Get("/updater.txt", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string("3#http://h/3.zip#4#\xF1\x00x", 20), "text/plain");
    });
    s.Get("/headers", [this](const httplib::Request& q, httplib::Response& r) {
      cache_control = q.get_header_value("Cache-Control");
      pragma = q.get_header_value("Pragma");
      r.set_content("1#h/1.zip", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; r.set_content("no", "text/plain"); });
    s.Get("/error", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/updater.txt"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // drops the connection after the first 100 bytes
        return sink.write(std::string(100, 'a').data(), 100);
      });
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("1#", 2);
        for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(10ms);
        return false;
      });
    });
    // Two bytes a second, for as long as the client listens.
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 50 && !released; ++i) std::this_thread::sleep_for(10ms);
        return !released && sink.write("1#", 2);
      });
    });
    s.Get("/big", [](const httplib::Request& q, httplib::Response& r) {
      size_t size = std::stoul(q.get_param_value("size"));
      r.set_content(std::string(size, 'x'), "text/plain");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 2 * kInetMaxBody) {
          sink.done();
          return true;
        }
        return sink.write(std::string(65536, 'y').data(), 65536);
      });
    });
    // Busy for its first two answers, asking for two seconds (as a number, then as the date of the
    // server's own clock two seconds on), then serving.
    s.Get("/busy", [this](const httplib::Request&, httplib::Response& r) {
      if (++busy_answers <= 2) {
        r.status = 503;
        r.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
        r.set_header("Retry-After", busy_answers == 1 ? "2" : "Sun, 06 Nov 1994 08:49:39 GMT");
        return;
      }
      r.set_content("1#x", "text/plain");
    });
    s.Get("/always-busy", [](const httplib::Request&, httplib::Response& r) { r.status = 429; });
    http.Start();
  }
  void TearDown() override {
    released = true;
    http.Stop();
  }

  std::string Open(const std::string& url, TransferTimeouts timeouts = {}) {
    auto inet = NewInet(timeouts);
    inet->SetURL(url);
    return inet->OpenURL();
  }

  std::string Failure(const std::string& url, TransferTimeouts timeouts = {}) {
    try {
      Open(url, timeouts);
    } catch (const TransferError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  TestHttpServer http;
  std::atomic<bool> released{false};
  std::string cache_control, pragma;
  std::atomic<int> busy_answers{0};
};

TEST_F(InetTest, ReturnsTheWholeBodyByteForByte) {
  EXPECT_EQ(Open(http.Url("/updater.txt")), std::string("3#http://h/3.zip#4#\xF1\x00x", 20));
  EXPECT_EQ(Open(http.Url("/moved")), std::string("3#http://h/3.zip#4#\xF1\x00x", 20));
  EXPECT_EQ(Open(http.Url("/big?size=1048576")).size(), kInetMaxBody);
}

TEST_F(InetTest, AsksEveryCacheForAFreshCopy) {
  // A proxy's old list or old signature would hide a release or fail its check.
  EXPECT_EQ(Open(http.Url("/headers")), "1#h/1.zip");
  EXPECT_EQ(cache_control, "no-cache");
  EXPECT_EQ(pragma, "no-cache");
}

TEST_F(InetTest, ABodyLimitOfItsOwnHoldsExactly) {
  const std::unique_ptr<Inet> inet = NewInet({});
  inet->SetURL(http.Url("/big?size=3145728"));
  EXPECT_EQ(inet->OpenURLUpTo(3 * kInetMaxBody).size(), 3 * kInetMaxBody);
  EXPECT_THROW(inet->OpenURLUpTo(3 * kInetMaxBody - 1), TransferError);
  EXPECT_THROW(inet->OpenURL(), TransferError);
}

TEST_F(InetTest, FailuresCarryTheirReason) {
  const std::pair<std::string, const char*> cases[] = {
      {http.Url("/missing"), "el servidor respondió con el estado HTTP 404"},
      {http.Url("/error"), "el servidor respondió con el estado HTTP 500"},
      {http.Url("/cut"), "la conexión se cortó antes de recibir la respuesta completa"},
      {http.Url("/big?size=1048577"), "la respuesta supera el tamaño máximo de 1 MiB"},
      {http.Url("/big-chunked"), "la respuesta supera el tamaño máximo de 1 MiB"},
      {http.Url("/to-file"), "la dirección usa un protocolo no permitido (solo http y https)"},
      {"file:///etc/passwd", "la dirección usa un protocolo no permitido (solo http y https)"},
      {"ftp://127.0.0.1/x", "la dirección usa un protocolo no permitido (solo http y https)"},
  };
  for (const auto& [url, reason] : cases) EXPECT_EQ(Failure(url), reason) << url;
}

TEST_F(InetTest, AServerThatStallsIsGivenUp) {
  // Had the client waited, the server would have dropped the connection after 5 s instead.
  EXPECT_EQ(Failure(http.Url("/stall"), {10, 1}), "el servidor dejó de enviar datos durante 1 segundos");
}

TEST_F(InetTest, AListThatTricklesEndsAtItsDeadline) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Failure(http.Url("/trickle"), {10, 15, 2}), "la transferencia no terminó en 2 segundos");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(InetTest, ABusyServerIsAskedAgainAfterItsRetryAfterThenSaidToBeBusy) {
  std::vector<std::chrono::milliseconds> pauses;
  Paciencia paciencia;
  paciencia.intentos = 3;
  Servidores servidores(
      "127.0.0.1:" + std::to_string(http.port()), paciencia,
      [&pauses](std::chrono::milliseconds p) { pauses.push_back(p); }, [] { return 0.0; });
  auto inet = NewInet({}, &servidores);
  inet->SetURL(http.Url("/busy"));
  EXPECT_EQ(inet->OpenURL(), "1#x");
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2000ms, 2000ms}));

  inet->SetURL(http.Url("/always-busy"));
  try {
    inet->OpenURL();
    FAIL() << "no failure";
  } catch (const TransferError& e) {
    EXPECT_STREQ(e.what(), "el servidor está ocupado (respondió 3 veces con el estado HTTP 429 en 2 segundos de espera)");
  }
}

// Whether another server may help is told by the kind of the failure.
TEST_F(InetTest, FailuresTellTheirKind) {
  using Kind = TransferError::Kind;
  const std::pair<std::string, Kind> cases[] = {
      {http.Url("/error"), Kind::kStatus},
      {http.Url("/cut"), Kind::kCut},
      {http.Url("/stall"), Kind::kTimeout},
      {http.Url("/big?size=1048577"), Kind::kOther},
  };
  for (const auto& [url, kind] : cases) {
    auto inet = NewInet({10, 1});
    inet->SetURL(url);
    try {
      inet->OpenURL();
      ADD_FAILURE() << url;
    } catch (const TransferError& e) {
      EXPECT_EQ(e.kind(), kind) << url;
    }
  }
}

TEST(Inet, AClosedPortIsAConnectionFailure) {
  // A port that was free a moment ago and has nothing listening on it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  auto inet = NewInet({});
  inet->SetURL("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/updater.txt");
  try {
    inet->OpenURL();
    FAIL() << "no failure";
  } catch (const TransferError& e) {
    EXPECT_STREQ(e.what(), "no se pudo conectar con el servidor");
    EXPECT_EQ(e.kind(), TransferError::Kind::kNoConnection);
  }
}

}  // namespace
}  // namespace platform
