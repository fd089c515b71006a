/*
 * Checks how a list of servers is chosen from, waited for and blamed, with no network and no real
 * waiting. Guion plays the transfer: it records the address asked for, then throws or returns what
 * was scripted for it. The fixture gives Servidores a wait that only notes its length and a random
 * draw of 0, so requests and pauses can be compared exactly. Failures add up inside one
 * Servidores, so the order of the transfers within a test matters: each starts from the ranking
 * that the earlier ones left.
 */
#include "platform/net/Servidores.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "platform/os/FileAccess.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using Kind = TransferError::Kind;

// With Retry-After the pause is the time asked for plus a random part of up to a quarter: 8 s with
// a draw of 0.5 gives 8000 + 1000 = 9000 ms. Retry-After 0 with the same draw still gives 125 ms.
// Without it the pause doubles with each attempt, and the draw picks between half of it and the
// whole: the third attempt has 4 s, hence 2000 to 4000 ms.
TEST(PausaOcupado, RetryAfterIsAMinimumElseTheJitteredPauseGrowsToItsCeiling) {
  const Paciencia p;  // 1 s first, 16 s at most
  const struct {
    int32_t intento;
    std::optional<int64_t> retry_after;
    double azar;
    milliseconds pausa;
  } cases[] = {
      {1, 1, 0.0, milliseconds(1000)},   {1, 1, 0.999, milliseconds(1249)},
      {3, 8, 0.5, milliseconds(9000)},   {1, 0, 0.5, milliseconds(125)},
      {1, std::nullopt, 0.0, milliseconds(500)},  {1, std::nullopt, 1.0, milliseconds(1000)},
      {3, std::nullopt, 0.0, milliseconds(2000)}, {3, std::nullopt, 1.0, milliseconds(4000)},
      {40, std::nullopt, 0.0, milliseconds(8000)}, {40, std::nullopt, 1.0, milliseconds(16000)},
      // A server that asks for years is held to a day: it is never waited for anyway.
      {1, int64_t{1} << 60, 0.0, milliseconds(86400000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.intento << " " << c.retry_after.value_or(-1) << " " << c.azar);
    EXPECT_EQ(PausaOcupado(p, c.intento, c.retry_after, c.azar), c.pausa);
  }
}

// A port left out counts as the scheme's own, 80 for http and 443 for https, on either side of the
// comparison; so https on port 80 is a different server. User info, another scheme or no scheme
// gives nullopt. A moved address keeps its scheme as spelled and whatever follows the host and
// port.
TEST(EnOtroServidor, OnlyAddressesOfTheSameHostAndPortMove) {
  const struct {
    const char* url;
    const char* deQuien;
    std::optional<std::string> movida;
  } cases[] = {
      {"http://juego.example/paquetes/5/7.MAP", "juego.example", "http://espejo:81/paquetes/5/7.MAP"},
      {"HTTP://Juego.Example:80/updater.txt", "juego.example", "HTTP://espejo:81/updater.txt"},
      {"http://juego.example", "juego.example:80", "http://espejo:81"},
      {"http://juego.example?v=1", "juego.example", "http://espejo:81?v=1"},
      {"https://juego.example/a", "juego.example:443", "https://espejo:81/a"},
      {"https://juego.example:80/a", "juego.example", std::nullopt},
      {"http://juego.example:8080/a", "juego.example", std::nullopt},
      {"http://cdn.example/a", "juego.example", std::nullopt},
      {"http://juego.example.otro/a", "juego.example", std::nullopt},
      {"http://yo@juego.example/a", "juego.example", std::nullopt},
      {"ftp://juego.example/a", "juego.example", std::nullopt},
      {"juego.example/a", "juego.example", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(EnOtroServidor(c.url, c.deQuien, "espejo:81"), c.movida);
  }
}

// Each address answers with the next outcome scripted for it: "" for success, else an error.
class Guion {
 public:
  // Replaces the whole script of `url`; the other addresses keep theirs.
  void Pon(const std::string& url, std::deque<std::optional<TransferError>> outcomes) { script_[url] = std::move(outcomes); }

  // The returned function holds a pointer to this Guion, which must outlive it.
  std::function<void(const std::string&)> Transferir() {
    return [this](const std::string& url) {
      // Noted before the outcome is played, so failed requests are counted too.
      pedidas.push_back(url);
      auto& queue = script_[url];
      // An address without a script refuses the connection; several tests make a server dead just
      // by not scripting it.
      if (queue.empty()) throw TransferError("no se pudo conectar con el servidor", Kind::kNoConnection);
      std::optional<TransferError> next = queue.front();
      // The last outcome stays in the queue and repeats for good: {Ocupado()} is busy forever,
      // while {Ocupado(1), std::nullopt} is busy once and then succeeds each time.
      if (queue.size() > 1) queue.pop_front();
      if (next) throw *next;
    };
  }

  std::vector<std::string> pedidas;

 private:
  std::map<std::string, std::deque<std::optional<TransferError>>> script_;
};

// A busy answer; without `retry_after` the pause comes from the growing, jittered rule instead of
// from the server.
TransferError Ocupado(std::optional<int64_t> retry_after = std::nullopt, int32_t status = 503) {
  return TransferError("el servidor respondió con el estado HTTP " + std::to_string(status), Kind::kStatus, status,
                       retry_after);
}
const TransferError kRechazo("no se pudo conectar con el servidor", Kind::kNoConnection);

class ServidoresTest : public ::testing::Test {
 protected:
  // The wait callback writes to `pausas`, which is declared before `servidores` and so is built
  // before it and destroyed after it.
  ServidoresTest() : servidores("a", paciencia(), [this](milliseconds p) { pausas.push_back(p); }, [] { return 0.0; }) {
    servidores.PonerEspejos({"b:81", "c:82"});
  }
  // Ten seconds of waiting for a whole transfer and four attempts at most; the expected pauses and
  // messages below are worked out from these two numbers.
  static Paciencia paciencia() {
    Paciencia p;
    p.BusyTimeout = 10;
    p.intentos = 4;
    return p;
  }

  Guion guion;
  std::vector<milliseconds> pausas;
  Servidores servidores;
};

// Failures rank the servers: after the first transfer a has one and b was busy, so the order is c,
// a, b.
TEST_F(ServidoresTest, ADeadHostAndABusyMirrorAreWaitedForOnceThenTriedLast) {
  guion.Pon("http://a/u.txt", {kRechazo});
  guion.Pon("http://b:81/u.txt", {Ocupado(1), Ocupado(1), std::nullopt});
  servidores.Transferir("http://a/u.txt", guion.Transferir());
  EXPECT_EQ(guion.pedidas, (std::vector<std::string>{"http://a/u.txt", "http://b:81/u.txt", "http://b:81/u.txt",
                                                      "http://b:81/u.txt"}));
  EXPECT_EQ(pausas, (std::vector<milliseconds>{milliseconds(1000), milliseconds(1000)}));
  // The mirror that neither failed nor was busy comes first now; the others keep their order.
  EXPECT_EQ(servidores.EnElPreferido("http://a/p/1.zip"), "http://c:82/p/1.zip");
  // An address whose host is not the list's comes back unchanged.
  EXPECT_EQ(servidores.EnElPreferido("http://cdn/p/1.zip"), "http://cdn/p/1.zip");

  guion.pedidas.clear();
  guion.Pon("http://c:82/p/1.zip", {TransferError("cortada", Kind::kCut)});
  guion.Pon("http://b:81/p/1.zip", {std::nullopt});
  // The host has no script for this address, so it fails a second time here; b and c then stand at
  // one each, and b wins the tie by its place in the list.
  servidores.Transferir("http://a/p/1.zip", guion.Transferir());
  EXPECT_EQ(guion.pedidas, (std::vector<std::string>{"http://c:82/p/1.zip", "http://a/p/1.zip", "http://b:81/p/1.zip"}));
  // Each failed once; the one that failed twice goes last.
  EXPECT_EQ(servidores.EnElPreferido("http://a/p/2.zip"), "http://b:81/p/2.zip");
}

TEST_F(ServidoresTest, AServerWhoseBytesWereRefusedIsTriedAfterEveryOtherForTheRestOfTheRun) {
  // The host cuts; the first mirror finishes the transfer, and its bytes are refused.
  guion.Pon("http://a/p/1.zip", {TransferError("cortada", Kind::kCut)});
  guion.Pon("http://b:81/p/1.zip", {std::nullopt});
  servidores.Transferir("http://a/p/1.zip", guion.Transferir());
  // Blames the server that completed the last transfer, here b:81.
  servidores.DesconfiarDelUltimo();
  // Behind the host that was cut, and still behind it after the host fails once more.
  guion.Pon("http://c:82/p/2.zip", {TransferError("cortada", Kind::kCut)});
  // The host now has two failures, yet b:81 still comes after it: distrust weighs more than the
  // failure count.
  guion.Pon("http://a/p/2.zip", {TransferError("cortada", Kind::kCut)});
  guion.Pon("http://b:81/p/2.zip", {std::nullopt});
  servidores.Transferir("http://a/p/2.zip", guion.Transferir());
  // A transfer off the list's host leaves nothing to blame: the order stays.
  guion.Pon("http://cdn/x", {std::nullopt});
  servidores.Transferir("http://cdn/x", guion.Transferir());
  servidores.DesconfiarDelUltimo();
  // Nothing is scripted for 3.zip, so all three servers refuse and the requests show the complete
  // order.
  EXPECT_THROW(servidores.Transferir("http://a/p/3.zip", guion.Transferir()), TransferError);
  EXPECT_EQ(guion.pedidas, (std::vector<std::string>{"http://a/p/1.zip", "http://b:81/p/1.zip", "http://c:82/p/2.zip",
                                                      "http://a/p/2.zip", "http://b:81/p/2.zip", "http://cdn/x",
                                                      "http://c:82/p/3.zip", "http://a/p/3.zip", "http://b:81/p/3.zip"}));
}

// Each of the three failures must leave exactly one request in `pedidas`: the mirrors are not
// asked.
TEST_F(ServidoresTest, FailuresThatNoOtherServerCanHelpWithAreThrownAtOnce) {
  guion.Pon("http://a/404", {TransferError("el servidor respondió con el estado HTTP 404", Kind::kStatus, 404)});
  EXPECT_THROW(servidores.Transferir("http://a/404", guion.Transferir()), TransferError);
  // An address on another host has no mirrors.
  EXPECT_THROW(servidores.Transferir("http://cdn/x", guion.Transferir()), TransferError);
  // What is not a transfer failure (the disk) is no server's fault.
  const auto disco = [this](const std::string& url) {
    guion.pedidas.push_back(url);
    throw FileError("disco lleno", 28);
  };
  // The FileError must come out with its own type, not wrapped in a TransferError.
  EXPECT_THROW(servidores.Transferir("http://a/x", disco), FileError);
  EXPECT_EQ(guion.pedidas, (std::vector<std::string>{"http://a/404", "http://cdn/x", "http://a/x"}));
}

// The host is unscripted and refuses, b:81 stays busy, and c:82 answers 502, which is not waited
// for. The waits of 0.5 and 1 s add up to 1.5 s, which the message gives as 2 seconds.
TEST_F(ServidoresTest, EveryServerFailingIsOneErrorNamingEachAndSayingWhichWasBusy) {
  guion.Pon("http://b:81/u", {Ocupado()});
  guion.Pon("http://c:82/u", {TransferError("el servidor respondió con el estado HTTP 502", Kind::kStatus, 502)});
  try {
    servidores.Transferir("http://a/u", guion.Transferir());
    FAIL();
  } catch (const TransferError& e) {
    EXPECT_STREQ(e.what(),
                 "ningún servidor la atendió (a: no se pudo conectar con el servidor; b:81: el servidor está ocupado "
                 "(respondió 3 veces con el estado HTTP 503 en 2 segundos de espera); c:82: el servidor respondió con "
                 "el estado HTTP 502)");
    // The combined error carries the status of the last server asked, c:82.
    EXPECT_EQ(e.status(), 502);
  }
  // Without Retry-After: half of 1 and 2 seconds (the random draw is 0 here); with a server left
  // after it, a busy one is tried three times, not four.
  EXPECT_EQ(pausas, (std::vector<milliseconds>{milliseconds(500), milliseconds(1000)}));
}

// The budget of 10 s is shared: a takes 4 + 4 s and b:81 takes 0.5 + 1 s, so 9.5 s are gone when
// c:82 asks for 30. That does not fit in what is left, so c:82 is asked once and not waited for.
// The message gives the 9.5 s as 10, the waits of the whole transfer and not of c:82 alone.
TEST_F(ServidoresTest, TheWaitsOfOneTransferStayWithinBusyTimeoutOverAllServers) {
  guion.Pon("http://a/u", {Ocupado(4)});
  // Status 429 counts as busy just as 503 does.
  guion.Pon("http://b:81/u", {Ocupado(std::nullopt, 429)});
  guion.Pon("http://c:82/u", {Ocupado(30)});
  try {
    servidores.Transferir("http://a/u", guion.Transferir());
    FAIL();
  } catch (const TransferError& e) {
    EXPECT_EQ(e.status(), 503);
    EXPECT_NE(std::string(e.what()).find("c:82: el servidor está ocupado (respondió 1 vez con el estado HTTP 503 en "
                                         "10 segundos de espera; pidió esperar 30 segundos)"),
              std::string::npos)
        << e.what();
  }
  milliseconds total{0};
  for (milliseconds p : pausas) total += p;
  EXPECT_LE(total, milliseconds(10000));
  EXPECT_EQ(pausas, (std::vector<milliseconds>{milliseconds(4000), milliseconds(4000), milliseconds(500),
                                               milliseconds(1000)}));
}

TEST_F(ServidoresTest, OneServerStillBusyKeepsTheStatusAndSaysItWasBusy) {
  // A list without mirrors, sharing the fixture's script and record of pauses.
  Servidores solo("a", paciencia(), [this](milliseconds p) { pausas.push_back(p); }, [] { return 0.0; });
  guion.Pon("http://a/u", {Ocupado(2), Ocupado(2), std::nullopt});
  solo.Transferir("http://a/u", guion.Transferir());
  EXPECT_EQ(pausas.size(), 2u);
  // With no server left after it, the host gets all four attempts; the waits of 0.5, 1 and 2 s
  // make 3.5 s, told as 4.
  guion.Pon("http://a/v", {Ocupado()});
  try {
    solo.Transferir("http://a/v", guion.Transferir());
    FAIL();
  } catch (const TransferError& e) {
    EXPECT_EQ(e.kind(), Kind::kStatus);
    EXPECT_STREQ(e.what(), "el servidor está ocupado (respondió 4 veces con el estado HTTP 503 en 4 segundos de espera)");
  }
}

TEST(ServidoresEspejos, InvalidRepeatedAndTheHostItselfAreLeftOut) {
  Servidores s("juego.example");
  // Juego.Example:80 is the host itself with its default port written out, and B.EXAMPLE repeats
  // b.example in capitals. The rest of those dropped are empty or have a path, user info, an empty
  // port or a port above 65535.
  s.PonerEspejos({"b.example", "Juego.Example:80", "c.example:8080", "B.EXAMPLE", "", "mal/camino", "x@y", "d:", "[::1]:81",
                  "e.example:99999"});
  EXPECT_EQ(s.espejos(), (std::vector<std::string>{"b.example", "c.example:8080", "[::1]:81"}));
}

}  // namespace
}  // namespace platform
