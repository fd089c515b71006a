// The servers of one web root: the host of the update list and its mirrors, further hosts that
// serve the same files. A transfer that fails on one in a way another can help with is tried on
// the next, and a server that answers busy (503, 429) is given time before that.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransfer.h"

namespace platform {

// How a server that answers busy is waited for.
struct Paciencia {
  // Seconds of waiting in all for one transfer, over every server it is tried on.
  int32_t BusyTimeout = 60;
  // Tries of one server while it answers busy: of the last one to try, and of one with another
  // server after it (a player who waits long on an overloaded mirror finishes later than one who
  // moves on; only the last has nothing better to wait for).
  int32_t intentos = 6;
  int32_t intentos_antes_de_otro = 3;
  // Without Retry-After: the first pause, doubled before each further one up to `mayor`, each
  // drawn at random between its half and its whole so that players who were turned away
  // together do not come back together.
  std::chrono::milliseconds primera{1000};
  std::chrono::milliseconds mayor{16000};
};

// The pause after try `intento` (from 1) of a server that answered busy, with the seconds its
// Retry-After asked for (a little more is added to spread the players), or else the growing one
// above; `azar` is a number drawn from [0, 1).
std::chrono::milliseconds PausaOcupado(const Paciencia& paciencia, int32_t intento,
                                       std::optional<int64_t> retry_after, double azar);

// True for an answer of a server too busy to serve: 503 and 429.
bool EsOcupado(const TransferError& e);

// True for a failure that another server of the same files may not have: no connection, a
// time-out or a stall, a connection cut, a 5xx or a busy answer.
bool OtroServidorPuedeAyudar(const TransferError& e);

// The same address with its host and port replaced by `host` ("name" or "name:port"), when
// `url` is an http or https address whose host and port are those of `deQuien` (names compared
// without regard to case, the scheme's own port the same as none); nullopt otherwise.
std::optional<std::string> EnOtroServidor(const std::string& url, const std::string& deQuien,
                                          const std::string& host);

// True for a usable host[:port]: letters, digits, ".", "-", or a bracketed IPv6 address, and a
// port of digits.
bool EsHostValido(const std::string& host);

// Not copyable: it remembers which servers failed in this run.
class Servidores {
 public:
  using Dormir = std::function<void(std::chrono::milliseconds)>;
  using Azar = std::function<double()>;

  // `host`: the list's host[:port]; `paciencia` for busy servers; `dormir` and `azar` replace the
  // real pause and random numbers in tests.
  explicit Servidores(std::string host, Paciencia paciencia = {}, Dormir dormir = {}, Azar azar = {});
  Servidores(const Servidores&) = delete;
  Servidores& operator=(const Servidores&) = delete;

  // The mirrors, in the order in which they are tried after the list's host. Invalid ones and
  // the list's host itself are left out.
  void PonerEspejos(const std::vector<std::string>& espejos);
  const std::vector<std::string>& espejos() const { return espejos_; }

  // Runs transferir(address) with `url` and, when `url` names the list's host and a failure
  // allows it (OtroServidorPuedeAyudar), with the same path on every mirror in turn. Returns when
  // a try returns. A busy answer is tried again on the same server after its pause
  // (PausaOcupado), within intentos (intentos_antes_de_otro while another server is left) and
  // BusyTimeout in all. The servers are tried in the order
  // of the list's host and then the mirrors, those that sent refused bytes (DesconfiarDelUltimo)
  // in fewer transfers of this run first, then those that failed or answered busy in fewer: once
  // a host is found down or overloaded, the run's further transfers go to the others first, and
  // once one sent a wrong copy, they go to it only when every other failed.
  // Throws: what a try threw when no other server may help (another TransferError as it is,
  // and anything that is not a TransferError); else a TransferError of the last try's kind and
  // status that says, for one server, why it failed (that it was busy, if it was) and, for more,
  // each server's reason.
  void Transferir(const std::string& url, const std::function<void(const std::string&)>& transferir);

  // `url` on the server that the next transfer tries first, when `url` names the list's host;
  // `url` otherwise.
  std::string EnElPreferido(const std::string& url) const;

  // Says that the bytes of the last try of Transferir proved wrong (they differ from their
  // signature): its server is tried after every other for the rest of the run. Nothing when that
  // transfer's address was not on the list's host (no mirror could have sent it), or when there
  // was none.
  void DesconfiarDelUltimo();

 private:
  std::string host_;
  std::vector<std::string> espejos_;
  Paciencia paciencia_;
  Dormir dormir_;
  Azar azar_;
  // The servers in the order they are tried (0: the list's host; i: mirror i - 1).
  std::vector<size_t> Orden() const;

  std::vector<int32_t> fallos_;  // of each server: the transfers of this run it failed or was busy in
  std::vector<int32_t> rechazos_;  // of each server: the transfers of this run whose bytes were refused
  std::optional<size_t> ultimo_;   // the server of the last try, when its address was on the list's host
};

}  // namespace platform
