/*
 * Turns the manifest text into records and back, and signs it. LeerManifiesto goes through the
 * lines in their fixed order and notes how many bytes the signature covers, but verifies no
 * signature itself. TextoFirmado writes those bytes again from the records, and FirmarManifiesto
 * signs them and adds the firma line. Reader and writer must agree byte for byte, so a change to
 * the format has to be made on both sides. The chain lines have one reader, LeerClave, and one
 * writer, LineaClave, for the manifest and the chain file alike; EslabonRoto then checks who
 * signed whom.
 */
#include "updater/release/Manifiesto.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "updater/release/Codificacion.h"
#include "updater/release/FechaUtc.h"

namespace updater::release {
namespace {

// The text after "NAME " at the start of `line`, or nullopt.
std::optional<std::string_view> Valor(std::string_view line, std::string_view name) {
  // The size test comes first so that line[name.size()] exists: "lista" alone is refused, while
  // "lista " gives an empty value that the caller must reject.
  if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(name.size() + 1);
}

std::optional<platform::Sha256Digest> LeerSha256(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  auto bytes = LeerHex(text);
  if (!bytes) return std::nullopt;
  platform::Sha256Digest d{};
  std::copy(bytes->begin(), bytes->end(), d.begin());
  return d;
}

// A decimal count without sign or leading zeros.
std::optional<uint64_t> LeerLongitud(std::string_view text) {
  // Only one spelling of a number is accepted: "0" and "4" pass, "04" does not, since TextoFirmado
  // would write it back as "4" and the signed bytes would differ.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  // from_chars takes no sign or blank for an unsigned type, stops early on "4x", which the test of
  // `end` catches, and reports an error for a value past 64 bits.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<PaqueteFirmado> LeerPaquete(std::string_view v) {
  const size_t a = v.find(' ');
  if (a == std::string_view::npos) return std::nullopt;
  const size_t b = v.find(' ', a + 1);
  if (b == std::string_view::npos || b + 1 >= v.size()) return std::nullopt;
  auto sha = LeerSha256(v.substr(0, a));
  auto longitud = LeerLongitud(v.substr(a + 1, b - a - 1));
  if (!sha || !longitud) return std::nullopt;
  return PaqueteFirmado{*sha, *longitud, std::string(v.substr(b + 1))};
}

std::optional<ClaveEncadenada> LeerClave(std::string_view v) {
  const size_t a = v.find(' ');
  if (a == std::string_view::npos) return std::nullopt;
  auto clave = LeerBase64(v.substr(0, a));
  auto firma = LeerBase64(v.substr(a + 1));
  ClaveEncadenada c;
  // Both sizes are tested before the copies, which would otherwise write past the fixed arrays of
  // `c` or leave part of them zero.
  if (!clave || clave->size() != c.clave.size() || !firma || firma->size() != c.firma.size()) return std::nullopt;
  std::copy(clave->begin(), clave->end(), c.clave.begin());
  std::copy(firma->begin(), firma->end(), c.firma.begin());
  return c;
}

constexpr const char* kSeEsperabaClave = "se esperaba \"clave\", una clave Ed25519 y su firma en base64";

std::optional<Manifiesto> Fallo(std::string* error, size_t linea, const std::string& motivo) {
  if (error != nullptr) *error = "línea " + std::to_string(linea) + ": " + motivo;
  return std::nullopt;
}

}  // namespace

// The pointer leads into `paquetes`, so it holds only while this Manifiesto lives and the vector
// is unchanged.
const PaqueteFirmado* Manifiesto::Paquete(std::string_view URL) const {
  for (const PaqueteFirmado& p : paquetes) {
    if (p.URL == URL) return &p;
  }
  return nullptr;
}

// Each pass reads one line: `at` is its first byte and `n` its number for the messages. `sigue`
// only moves forward; it stays at kClaveOLista for each chain line and at kPaquetes until the
// firma line, the only place that returns a manifest.
std::optional<Manifiesto> LeerManifiesto(std::string_view texto, std::string* error) {
  Manifiesto m;
  std::set<std::string> urls;
  // What the next line may be: the header, a chain line or "lista", "caduca", then the rest.
  enum class Sigue { kCabecera, kClaveOLista, kCaduca, kPaquetes } sigue = Sigue::kCabecera;
  size_t at = 0;
  for (size_t n = 1;; ++n) {
    // Reached with an empty text, or when the last line ended in LF and was not the firma line.
    if (at >= texto.size()) return Fallo(error, n, "falta la línea \"firma\" al final");
    const size_t lf = texto.find('\n', at);
    const std::string_view line = texto.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    const size_t next = lf == std::string_view::npos ? texto.size() : lf + 1;
    if (sigue == Sigue::kCabecera) {
      if (line != kCabeceraManifiesto) {
        // A file saved with CR LF shows it on its first line already, so it gets a message of its
        // own here instead of passing for an unknown format.
        if (line.size() == kCabeceraManifiesto.size() + 1 && line.starts_with(kCabeceraManifiesto) && line.back() == '\r') {
          return Fallo(error, n, "las líneas deben terminar en LF, no en CR LF");
        }
        return Fallo(error, n, line.starts_with("valdoria-firma ") ? "versión de formato no admitida"
                                                                     : "no es una firma de lista de actualizaciones");
      }
      sigue = Sigue::kClaveOLista;
    } else if (sigue == Sigue::kClaveOLista) {
      if (auto c = Valor(line, "clave")) {
        auto clave = LeerClave(*c);
        if (!clave) return Fallo(error, n, kSeEsperabaClave);
        m.cadena.push_back(*clave);
      } else {
        auto v = Valor(line, "lista");
        auto sha = v ? LeerSha256(*v) : std::nullopt;
        if (!sha) return Fallo(error, n, "se esperaba \"lista\" y un SHA-256 en hexadecimal");
        m.lista = *sha;
        sigue = Sigue::kCaduca;
      }
    } else if (sigue == Sigue::kCaduca) {
      auto v = Valor(line, "caduca");
      auto t = v ? LeerFechaUtc(*v) : std::nullopt;
      if (!t) return Fallo(error, n, "se esperaba \"caduca\" y una fecha AAAA-MM-DDTHH:MM:SSZ");
      m.caduca = *t;
      sigue = Sigue::kPaquetes;
    } else if (auto v = Valor(line, "paquete")) {
      auto p = LeerPaquete(*v);
      if (!p) return Fallo(error, n, "se esperaba \"paquete\", un SHA-256, una longitud y una dirección");
      // Paquete returns the first match, so a second line for the same URL would be signed but
      // never found.
      if (!urls.insert(p->URL).second) {
        return Fallo(error, n, "la dirección " + p->URL + " aparece dos veces");
      }
      m.paquetes.push_back(std::move(*p));
    } else if (auto f = Valor(line, "firma")) {
      auto bytes = LeerBase64(*f);
      if (!bytes || bytes->size() != m.firma.size()) return Fallo(error, n, "la firma no es Ed25519 en base64");
      // `next` equals the text's size whether or not the firma line ends in LF, so one final LF is
      // optional and anything after it is refused.
      if (next < texto.size()) return Fallo(error, n + 1, "sobra texto después de la firma");
      std::copy(bytes->begin(), bytes->end(), m.firma.begin());
      // `at` is the start of the firma line, so it equals the number of bytes above it, the last
      // LF included.
      m.firmado = at;
      return m;
    } else {
      return Fallo(error, n, "se esperaba \"paquete\" o \"firma\"");
    }
    // Any line but firma needs its LF; without one the text ends here and the signature is
    // missing.
    if (lf == std::string_view::npos) return Fallo(error, n + 1, "falta la línea \"firma\" al final");
    at = next;
  }
}

std::optional<std::vector<ClaveEncadenada>> LeerCadena(std::string_view texto, std::string* error) {
  std::vector<ClaveEncadenada> cadena;
  for (size_t at = 0, n = 1; at < texto.size(); ++n) {
    const size_t lf = texto.find('\n', at);
    auto v = Valor(texto.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at), "clave");
    auto clave = v ? LeerClave(*v) : std::nullopt;
    // Unlike the manifest's last line, the last line here must also end in LF. Only the form is
    // checked; whether each key signed the next is left to EslabonRoto.
    if (!clave || lf == std::string_view::npos) {
      if (error != nullptr) *error = "línea " + std::to_string(n) + ": " + kSeEsperabaClave + " y un salto de línea";
      return std::nullopt;
    }
    cadena.push_back(*clave);
    at = lf + 1;
  }
  return cadena;
}

// The first line differs from kCabeceraManifiesto, so a signature made for a key never covers the
// text of a manifest, nor the reverse.
std::string TextoDeClave(const platform::Ed25519PublicKey& clave) { return "valdoria-clave 1\n" + Base64(clave) + "\n"; }

bool FirmaLaClave(const platform::Ed25519PublicKey& por, const ClaveEncadenada& linea) {
  return platform::VerifyEd25519(por, TextoDeClave(linea.clave), linea.firma);
}

std::optional<size_t> EslabonRoto(std::span<const ClaveEncadenada> cadena, size_t desde) {
  for (size_t j = desde + 1; j < cadena.size(); ++j) {
    if (!FirmaLaClave(cadena[j - 1].clave, cadena[j])) return j;
  }
  return std::nullopt;
}

std::string LineaClave(const ClaveEncadenada& c) { return "clave " + Base64(c.clave) + " " + Base64(c.firma) + "\n"; }

std::string TextoFirmado(std::span<const ClaveEncadenada> cadena, const platform::Sha256Digest& lista, int64_t caduca,
                         std::span<const PaqueteFirmado> paquetes) {
  // The order of the lines must be the one LeerManifiesto expects: header, chain, lista, caduca,
  // packages.
  std::string s = std::string(kCabeceraManifiesto) + "\n";
  for (const ClaveEncadenada& c : cadena) s += LineaClave(c);
  s += "lista " + Hex(lista) + "\ncaduca " + FechaUtc(caduca) + "\n";
  for (const PaqueteFirmado& p : paquetes) {
    s += "paquete " + Hex(p.sha256) + " " + std::to_string(p.longitud) + " " + p.URL + "\n";
  }
  return s;
}

std::string TextoFirmado(const platform::Sha256Digest& lista, int64_t caduca, std::span<const PaqueteFirmado> paquetes) {
  return TextoFirmado({}, lista, caduca, paquetes);
}

std::string LineaFirma(const platform::Ed25519Signature& firma) { return "firma " + Base64(firma) + "\n"; }

std::string FirmarManifiesto(const platform::Ed25519PrivateKey& clave, std::span<const ClaveEncadenada> cadena,
                             const platform::Sha256Digest& lista, int64_t caduca,
                             std::span<const PaqueteFirmado> paquetes) {
  // The signature covers this text to its last LF, so LeerManifiesto finds a `firmado` equal to
  // its size.
  const std::string firmado = TextoFirmado(cadena, lista, caduca, paquetes);
  return firmado + LineaFirma(platform::SignEd25519(clave, firmado));
}

std::string FirmarManifiesto(const platform::Ed25519PrivateKey& clave, const platform::Sha256Digest& lista,
                             int64_t caduca, std::span<const PaqueteFirmado> paquetes) {
  return FirmarManifiesto(clave, {}, lista, caduca, paquetes);
}

}  // namespace updater::release
