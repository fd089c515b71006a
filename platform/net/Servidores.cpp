/*
 * Runs a transfer against one host and its mirrors, with retries, pauses and failover, and
 * remembers for later transfers which servers let it down. Transferir takes the server order from
 * Orden, rewrites the address with EnOtroServidor and sorts each TransferError with
 * OtroServidorPuedeAyudar and EsOcupado into rethrow, pause or next server. Index 0 stands for the
 * list's host and i for mirror i - 1 in the counters, in Orden and in ultimo_. PonerEspejos sizes
 * the counters anew, so it belongs before the transfers, and DesconfiarDelUltimo refers to the
 * latest Transferir.
 */
#include "platform/net/Servidores.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <thread>
#include <utility>

#include "platform/os/CaseInsensitivePath.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// host[:port] in lower case, without the port when it is the scheme's own.
std::string Normal(const std::string& host, const std::string& scheme) {
  std::string h = ToLowerAscii(host);
  const std::string propio = scheme == "https" ? ":443" : ":80";
  // The size check keeps a string that is nothing but the port from becoming empty. With https,
  // "Host:443" gives "host" while "host:80" stays as it is.
  if (h.size() > propio.size() && h.ends_with(propio)) h.resize(h.size() - propio.size());
  return h;
}

struct Partes {
  std::string scheme;     // lower case
  std::string authority;  // as written
  std::string resto;      // from the first "/", "?" or "#" on
};

std::optional<Partes> Partir(const std::string& url) {
  const size_t sep = url.find("://");
  if (sep == std::string::npos) return std::nullopt;
  Partes p;
  p.scheme = ToLowerAscii(url.substr(0, sep));
  if (p.scheme != "http" && p.scheme != "https") return std::nullopt;
  const size_t end = url.find_first_of("/?#", sep + 3);
  p.authority = url.substr(sep + 3, end == std::string::npos ? std::string::npos : end - sep - 3);
  p.resto = end == std::string::npos ? "" : url.substr(end);
  // An authority with user data before "@" is refused, so such an address never matches a host and
  // is never moved to a mirror.
  if (p.authority.empty() || p.authority.find('@') != std::string::npos) return std::nullopt;
  return p;
}

std::string Segundos(int64_t n) { return std::to_string(n) + (n == 1 ? " segundo" : " segundos"); }
// Rounds to the nearest second: 1499 ms gives "1 segundo", 1500 ms "2 segundos".
std::string Segundos(milliseconds ms) { return Segundos((ms.count() + 500) / 1000); }

double AzarReal() {
  // One generator per thread, seeded at its first use, so threads share no state and need no lock.
  thread_local std::mt19937_64 generador{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generador);
}

}  // namespace

milliseconds PausaOcupado(const Paciencia& paciencia, int32_t intento, std::optional<int64_t> retry_after,
                          double azar) {
  if (retry_after) {
    // At least what the server asked for (a day at most: anything longer is never waited anyway).
    const milliseconds pedida{std::clamp<int64_t>(*retry_after, 0, 86400) * 1000};
    // The spread is a quarter of the request but at least 250 ms, so that a Retry-After of 0 is
    // spread too. With 8 seconds and azar 0.5 the pause is 8000 + 1000 = 9000 ms.
    const milliseconds margen = std::max(pedida / 4, milliseconds(250));
    return pedida + milliseconds(static_cast<int64_t>(azar * static_cast<double>(margen.count())));
  }
  milliseconds base = paciencia.primera;
  // Stops doubling once mayor is reached, so a large intento can't overflow; the min below trims
  // an overshoot. By default, try 3 gives a base of 4000 ms and a pause from 2000 up to 4000 ms.
  for (int32_t i = 1; i < intento && base < paciencia.mayor; ++i) base *= 2;
  base = std::min(base, paciencia.mayor);
  return base / 2 + milliseconds(static_cast<int64_t>(azar * static_cast<double>((base / 2).count())));
}

bool EsOcupado(const TransferError& e) {
  return e.kind() == TransferError::Kind::kStatus && (e.status() == 503 || e.status() == 429);
}

bool OtroServidorPuedeAyudar(const TransferError& e) {
  switch (e.kind()) {
    case TransferError::Kind::kNoConnection:
    case TransferError::Kind::kTimeout:
    case TransferError::Kind::kCut:
      return true;
    case TransferError::Kind::kStatus:
      // EsOcupado is needed for 429, which lies outside the 5xx range. Other 4xx answers, such as
      // 404, give false and end the transfer at once.
      return EsOcupado(e) || (e.status() >= 500 && e.status() <= 599);
    case TransferError::Kind::kOther:
    case TransferError::Kind::kWrongRange:  // the download itself starts over from the first byte
      break;
  }
  return false;
}

std::optional<std::string> EnOtroServidor(const std::string& url, const std::string& deQuien,
                                          const std::string& host) {
  const std::optional<Partes> p = Partir(url);
  if (!p || Normal(p->authority, p->scheme) != Normal(deQuien, p->scheme)) return std::nullopt;
  // The scheme is copied as written in `url`, and the port comes from `host` alone: the old one is
  // dropped with the old authority.
  return url.substr(0, p->scheme.size()) + "://" + host + p->resto;
}

bool EsHostValido(const std::string& host) {
  std::string name = host;
  const size_t colon = host.rfind(':');
  // A "]" after the last colon means that the colon is part of an IPv6 address: "[::1]" has no
  // port, "[::1]:8080" has one.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    const std::string port = host.substr(colon + 1);
    // At most five digits reach std::stoi below, which therefore can't throw.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) return false;
    name = host.substr(0, colon);
  }
  if (name.empty()) return false;
  if (name.front() == '[') {
    return name.size() > 2 && name.back() == ']' &&
           std::all_of(name.begin() + 1, name.end() - 1, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
  }
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; });
}

Servidores::Servidores(std::string host, Paciencia paciencia, Dormir dormir, Azar azar)
    : host_(std::move(host)), paciencia_(paciencia), dormir_(std::move(dormir)), azar_(std::move(azar)), fallos_(1, 0),
      rechazos_(1, 0) {
  if (!dormir_) dormir_ = [](milliseconds pausa) { std::this_thread::sleep_for(pausa); };
  if (!azar_) azar_ = AzarReal;
}

void Servidores::PonerEspejos(const std::vector<std::string>& espejos) {
  espejos_.clear();
  for (const std::string& e : espejos) {
    // Compared under "http", so "m" and "M:80" count as one mirror and the first spelling is kept.
    const bool repetido = Normal(e, "http") == Normal(host_, "http") ||
                          std::any_of(espejos_.begin(), espejos_.end(),
                                      [&](const std::string& o) { return Normal(o, "http") == Normal(e, "http"); });
    if (EsHostValido(e) && !repetido) espejos_.push_back(e);
  }
  // The counters and ultimo_ are indexed by server, so old values would point at the wrong mirror
  // or past the end.
  fallos_.assign(espejos_.size() + 1, 0);
  rechazos_.assign(espejos_.size() + 1, 0);
  ultimo_.reset();
}

std::vector<size_t> Servidores::Orden() const {
  std::vector<size_t> orden(espejos_.size() + 1);
  for (size_t i = 0; i < orden.size(); ++i) orden[i] = i;
  // A wrong copy is worse than a cut: it would be sent again, and refused again, by every try.
  std::stable_sort(orden.begin(), orden.end(), [this](size_t a, size_t b) {
    return std::pair(rechazos_[a], fallos_[a]) < std::pair(rechazos_[b], fallos_[b]);
  });
  return orden;
}

std::string Servidores::EnElPreferido(const std::string& url) const {
  const size_t i = Orden().front();
  if (i == 0) return url;
  return EnOtroServidor(url, host_, espejos_[i - 1]).value_or(url);
}

void Servidores::DesconfiarDelUltimo() {
  if (ultimo_) ++rechazos_[*ultimo_];
}

void Servidores::Transferir(const std::string& url, const std::function<void(const std::string&)>& transferir) {
  const bool propio = EnOtroServidor(url, host_, host_).has_value();
  ultimo_.reset();
  // An address on a foreign host gets a single entry, which stands for `url` itself, and leaves
  // the counters and ultimo_ untouched.
  const std::vector<size_t> orden = propio ? Orden() : std::vector<size_t>{0};
  const milliseconds limite{static_cast<int64_t>(paciencia_.BusyTimeout) * 1000};
  // Sums the pauses over all servers, not the time spent inside transferir.
  milliseconds esperado{0};
  std::string razones;
  std::optional<TransferError> ultimo;
  for (size_t k = 0; k < orden.size(); ++k) {
    const size_t i = orden[k];
    // With the defaults and two mirrors, the servers get up to 3, 3 and 6 tries.
    const int32_t intentos =
        k + 1 < orden.size() ? std::min(paciencia_.intentos, paciencia_.intentos_antes_de_otro) : paciencia_.intentos;
    const std::string servidor = i == 0 ? host_ : espejos_[i - 1];
    // The optional holds a value here: i is above 0 only when propio is true, which means that
    // `url` matched host_.
    const std::string direccion = i == 0 ? url : *EnOtroServidor(url, host_, servidor);
    std::string razon;
    if (propio) ultimo_ = i;
    for (int32_t intento = 1;; ++intento) {
      try {
        transferir(direccion);
        return;
      } catch (const TransferError& e) {
        if (!OtroServidorPuedeAyudar(e)) throw;
        if (propio && intento == 1) ++fallos_[i];  // once a transfer, even if it serves after a pause
        ultimo = e;
        if (!EsOcupado(e)) {
          razon = e.what();
          break;
        }
        const milliseconds pausa = PausaOcupado(paciencia_, intento, e.retry_after(), azar_());
        // A pause that would pass the limit is not shortened; the server is given up at once. By
        // default, a Retry-After of 120 exceeds the 60 seconds, so the next server is tried
        // without waiting.
        if (intento < intentos && esperado + pausa <= limite) {
          dormir_(pausa);
          esperado += pausa;
          continue;
        }
        razon = "el servidor está ocupado (respondió " + std::to_string(intento) + (intento == 1 ? " vez" : " veces") +
                " con el estado HTTP " + std::to_string(e.status()) + " en " + Segundos(esperado) + " de espera";
        // With tries left, it was the time limit that ended the waiting, so the requested pause
        // explains the failure.
        if (e.retry_after() && intento < intentos) {
          razon += "; pidió esperar " + Segundos(*e.retry_after());
        }
        razon += ")";
        break;
      }
    }
    razones += (razones.empty() ? "" : "; ") + servidor + ": " + razon;
    if (orden.size() == 1) razones = razon;
  }
  if (orden.size() > 1) razones = "ningún servidor la atendió (" + razones + ")";
  // ultimo is set by now: orden is never empty, and a server's loop is left by break only after a
  // caught error was stored.
  throw TransferError(razones, ultimo->kind(), ultimo->status(), ultimo->retry_after());
}

}  // namespace platform
