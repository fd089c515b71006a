// The HTTP transfer of either build against a loopback server that sends exactly what each case
// scripts: every guard ends a transfer in the same words on both builds, redirects are followed
// as libcurl follows them, and a body over its limit is refused.
#include "platform/net/HttpTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "testing/TestSocketServer.h"

namespace platform {
namespace {

using Connection = TestSocketServer::Connection;
using std::chrono::milliseconds;

// "Connection: close" ends the connection after the answer, so a client that follows a redirect
// must open a new one for the next request.
constexpr std::string_view kHello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";

// Limits of one or two seconds keep the failing cases short. The deadline and the minimum speed
// have values here but count only once a test sets `deadline` or `min_speed`; the stall guard
// needs no flag.
TransferOptions Quick() {
  TransferOptions o;
  o.timeouts.ConnectTimeout = 2;
  o.timeouts.StallTimeout = 1;
  o.timeouts.ListTimeout = 1;
  o.timeouts.MinSpeed = 1024 * 1024;
  o.timeouts.MinSpeedTime = 1;
  return o;
}

struct Result {
  std::string body;
  std::string error;  // "" when the transfer succeeded
  TransferError::Kind kind = TransferError::Kind::kOther;
};

// Catches TransferError alone, so another exception fails the test by itself. `body` keeps the
// pieces that came before a failure, which lets a test check that none were delivered.
Result Get(const std::string& url, const TransferOptions& options) {
  Result r;
  try {
    HttpGet(url, options, [&r](std::string_view piece) {
      r.body += piece;
      return true;
    });
  } catch (const TransferError& e) {
    r.error = e.what();
    r.kind = e.kind();
  }
  return r;
}

// One byte every 100 ms after the head: never a stall of a second, always too slow.
void Trickle(Connection& c) {
  c.ReadHead();
  if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
  for (int i = 0; i < 1000 && c.Pause(milliseconds(100)); ++i) {
    if (!c.Send("x")) return;
  }
}

// `deadline` and `min_speed` switch on one guard at a time, so the expected words can come only
// from that guard or from the stall guard.
struct GuardCase {
  const char* name;
  TestSocketServer::Handler serve;
  bool deadline, min_speed;
  const char* error;
};

// The trickle sends about 10 bytes a second, far below the 1024 KiB/s asked for, and would need
// some 100 seconds for its 1000 bytes. Its pauses of 100 ms stay well under the one-second stall,
// so only the guard switched on can end it.
TEST(HttpGet, EveryGuardEndsTheTransferInItsOwnWords) {
  const GuardCase cases[] = {
      // Accepts and never answers: the wait for the headers is bounded too.
      {"silent", [](Connection& c) { c.Hold(); }, false, false,
       "el servidor dejó de enviar datos durante 1 segundos"},
      {"headers, then silence",
       [](Connection& c) {
         c.ReadHead();
         if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")) c.Hold();
       },
       false, false, "el servidor dejó de enviar datos durante 1 segundos"},
      {"trickle past the deadline", Trickle, true, false, "la transferencia no terminó en 1 segundos"},
      {"trickle below the minimum speed", Trickle, false, true,
       "el servidor envía demasiado despacio: menos de 1024 KiB/s durante 1 segundos"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestSocketServer server(c.serve);
    TransferOptions options = Quick();
    options.deadline = c.deadline;
    options.min_speed = c.min_speed;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get(server.Url("/f"), options).error, c.error);
    // Not a measure of speed: a transfer that waits for ever would never come back at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST(HttpGet, FailuresOfTheConnectionAndTheAnswer) {
  int closed_port = 0;
  {
    // Binds a port and gives it up at the end of the block, which yields a number where no server
    // should be listening.
    TestSocketServer gone([](Connection&) {});
    closed_port = gone.port();
  }
  EXPECT_EQ(Get("http://127.0.0.1:" + std::to_string(closed_port) + "/f", Quick()).error,
            "no se pudo conectar con el servidor");

  // "cut short" announces 100 bytes and sends 10; the empty reply closes after the request has
  // been read. Both count as kCut, the kind for a connection lost while the answer was due.
  const struct {
    const char* name;
    std::string reply;
    const char* error;
    TransferError::Kind kind;
  } cases[] = {
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found",
       "el servidor respondió con el estado HTTP 404", TransferError::Kind::kStatus},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b",
       "la conexión se cortó antes de recibir la respuesta completa", TransferError::Kind::kCut},
      {"closed before any answer", "", "la conexión se cortó antes de recibir la respuesta completa",
       TransferError::Kind::kCut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSocketServer server([&c](Connection& k) {
      k.ReadHead();
      k.Send(c.reply);
    });
    const Result r = Get(server.Url("/f"), Quick());
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.kind, c.kind);
    if (r.kind == TransferError::Kind::kStatus) {
      EXPECT_EQ(r.body, "") << "nothing of an error page reaches the sink";
    }
  }
}

// "/N" redirects to "/N-1" (from the root, or relative to the folder under /dir/), "/0" answers.
TEST(HttpGet, FollowsRedirectsAsLinuxDoes) {
  TestSocketServer server([](Connection& c) {
    // The fixed paths are compared before a number is read: std::stoi would throw on the "ftp" of
    // "/ftp".
    const std::string path = Connection::PathOf(c.ReadHead());
    if (path == "/0" || path == "/dir/0") {
      c.Send(kHello);
    } else if (path == "/ftp") {
      c.Send("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path.starts_with("/dir/")) {  // relative to the folder
      // Skips the five characters of "/dir/". The Location is a bare number, so from "/dir/3" the
      // client must resolve "2" to "/dir/2".
      const int n = std::stoi(path.substr(5));
      c.Send("HTTP/1.1 307 Temporary\r\nLocation: " + std::to_string(n - 1) +
             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {  // from the root
      const int n = std::stoi(path.substr(1));
      c.Send("HTTP/1.1 301 Moved\r\nLocation: /" + std::to_string(n - 1) +
             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
  });
  // "/10" needs exactly ten redirects, the most that are allowed, and "/11" one more, so the two
  // calls fix the limit from both sides.
  EXPECT_EQ(Get(server.Url("/10"), Quick()).body, "hello");
  EXPECT_EQ(Get(server.Url("/dir/3"), Quick()).body, "hello");
  EXPECT_EQ(Get(server.Url("/11"), Quick()).error, "demasiadas redirecciones");
  // The first address is plain http, so this shows that the protocol is checked again on the
  // redirect's target.
  EXPECT_EQ(Get(server.Url("/ftp"), Quick()).error, "la dirección usa un protocolo no permitido (solo http y https)");
}

// The two replies reach different checks: an announced length can be refused from the headers,
// while an unannounced body ends with the connection and has to be counted as it arrives.
TEST(HttpGet, ABodyOverItsLimitIsRefused) {
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"announced", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nhello world"},
      {"unannounced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello world"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSocketServer server([&c](Connection& k) {
      k.ReadHead();
      k.Send(c.reply);
    });
    TransferOptions options = Quick();
    options.max_bytes = 10;
    EXPECT_EQ(Get(server.Url("/f"), options).error, "la respuesta supera el tamaño máximo de 10 bytes");
    // "hello world" has 11 bytes, and a body exactly as long as the limit is accepted.
    options.max_bytes = 11;
    EXPECT_EQ(Get(server.Url("/f"), options).body, "hello world");
  }
}

// The server accepts and stays silent, so only the time-out taken from StallTimeout, one second
// here, ends the request. The 20 seconds leave room for a slow machine and still catch a wait
// without end.
TEST(HttpContentLength, ASilentServerIsNotWaitedForLong) {
  TestSocketServer server([](Connection& c) { c.Hold(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpContentLength(server.Url("/f"), Quick()), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace platform
