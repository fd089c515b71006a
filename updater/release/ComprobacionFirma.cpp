/*
 * Decides whether a published update list may be used, working from a signed manifest.
 * ComprobarManifiesto parses the manifest, follows its chain of keys from one the installation
 * accepts, then checks the signature, the list's digest and the expiry. PaquetesFirmados and
 * DiferenciaPaquete then hold the single packages against the manifest it returned. A failed
 * manifest check throws ErrorFirma, whose text is worded as a detail that fits TextoParaElJugador.
 */
#include "updater/release/ComprobacionFirma.h"

#include <algorithm>

#include "updater/ErrorActualizacion.h"
#include "updater/release/Codificacion.h"
#include "updater/release/FechaUtc.h"

namespace updater::release {
namespace {

std::string_view SinBlancos(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The key that must have signed `m` for an installation that trusts `claves`: the chain is
// followed from its first line signed by one of `claves` to its last key; with no such line,
// nullopt (one of `claves` must have signed). A later line not signed by the one before it breaks
// the chain.
std::optional<platform::Ed25519PublicKey> ClaveDeLaCadena(const Manifiesto& m,
                                                          std::span<const platform::Ed25519PublicKey> claves) {
  // With K1 accepted and the lines K2 (signed by K1) and K3 (signed by K2), the first line matches
  // and the result is K3. An installation that accepts only K2 starts at the second line and also
  // gets K3.
  for (size_t i = 0; i < m.cadena.size(); ++i) {
    if (std::none_of(claves.begin(), claves.end(), [&](const auto& k) { return FirmaLaClave(k, m.cadena[i]); })) continue;
    if (const std::optional<size_t> rota = EslabonRoto(m.cadena, i)) {
      // `rota` counts from 0; the message counts keys from 1.
      throw ErrorFirma("la cadena de claves de la firma está rota: la clave " + std::to_string(*rota + 1) +
                       " no está firmada por la anterior");
    }
    return m.cadena.back().clave;
  }
  return std::nullopt;
}

}  // namespace

std::vector<platform::Ed25519PublicKey> LeerClavesPublicas(std::string_view texto) {
  std::vector<platform::Ed25519PublicKey> claves;
  // Blank text means no keys and is not an error. Past this point each piece between commas must
  // be a key, so a trailing comma throws.
  if (SinBlancos(texto).empty()) return claves;
  for (size_t at = 0;;) {
    const size_t coma = texto.find(',', at);
    // Without another comma the count is npos, which takes the rest of the text. For "A, B" the
    // pieces are "A" and " B", and the blank is trimmed.
    const std::string_view clave = SinBlancos(texto.substr(at, coma == std::string_view::npos ? coma : coma - at));
    auto bytes = LeerBase64(clave);
    if (!bytes || bytes->size() != 32) {
      // At most 60 characters are quoted, so a long wrong value does not flood the message.
      throw ErrorActualizacion("La clave pública \"" + std::string(clave.substr(0, 60)) +
                               "\" no es válida: debe ser una clave Ed25519 de 32 bytes en base64.");
    }
    platform::Ed25519PublicKey k{};
    std::copy(bytes->begin(), bytes->end(), k.begin());
    claves.push_back(k);
    if (coma == std::string_view::npos) return claves;
    at = coma + 1;
  }
}

std::string TextoParaElJugador(std::string_view detalle, std::string_view WebSite) {
  // `detalle` comes without a final period, which is added here. The space after WebSite keeps the
  // period from being taken as part of the address.
  return "No se pudo comprobar que la actualización publicada sea auténtica, así que no se instaló nada y el juego "
         "sigue como estaba. Inténtelo de nuevo más tarde; si el problema continúa, consulte la página oficial en " +
         std::string(WebSite) + " . Detalle: " + std::string(detalle) + ".";
}

// Nothing read from the manifest reaches the caller until every check has passed.
Manifiesto ComprobarManifiesto(std::string_view manifiesto, std::string_view lista,
                               std::span<const platform::Ed25519PublicKey> claves, int64_t ahora,
                               std::optional<platform::Ed25519PublicKey>* seguida) {
  std::string error;
  std::optional<Manifiesto> m = LeerManifiesto(manifiesto, &error);
  if (!m) throw ErrorFirma("la firma de la lista de actualizaciones no es válida (" + error + ")");
  const std::optional<platform::Ed25519PublicKey> ultima = ClaveDeLaCadena(*m, claves);
  // `m->firmado` is the length of the leading part of the text that the signature covers.
  const std::string_view firmado = manifiesto.substr(0, m->firmado);
  const auto firmo = [&](const platform::Ed25519PublicKey& k) { return platform::VerifyEd25519(k, firmado, m->firma); };
  // Once the chain is followed, only its last key signs: a retired key cannot sign for the player.
  const bool firmada = ultima ? firmo(*ultima) : std::any_of(claves.begin(), claves.end(), firmo);
  if (!firmada) {
    throw ErrorFirma(ultima ? "la lista de actualizaciones no está firmada por la última clave de su cadena"
                            : "la lista de actualizaciones no está firmada por ninguna de las claves que acepta "
                              "este juego");
  }
  // The signature covers the manifest and not the list itself; this digest is what ties the list
  // to it.
  if (platform::Sha256Of(lista) != m->lista) throw ErrorFirma("la lista de actualizaciones fue modificada después de firmarse");
  // A manifest whose expiry equals `ahora` is still accepted.
  if (m->caduca < ahora) throw ErrorFirma("la firma de la lista de actualizaciones caducó el " + FechaUtc(m->caduca) + " (UTC)");
  // Set last, so a throw leaves the caller's value as it was. It becomes nullopt when no chain was
  // followed and an accepted key signed directly.
  if (seguida != nullptr) *seguida = ultima;
  return std::move(*m);
}

// The result follows the order of `URLs`, repeats included. One URL missing from the manifest
// throws, so there is no partial result.
std::vector<PaqueteFirmado> PaquetesFirmados(const Manifiesto& m, std::span<const std::string> URLs) {
  std::vector<PaqueteFirmado> paquetes;
  for (const std::string& URL : URLs) {
    const PaqueteFirmado* p = m.Paquete(URL);
    if (p == nullptr) throw ErrorFirma("la actualización " + URL + " no figura en la firma de la lista de actualizaciones");
    paquetes.push_back(*p);
  }
  return paquetes;
}

std::string DiferenciaPaquete(const PaqueteFirmado& firmado, uint64_t longitud, const platform::Sha256Digest& sha256) {
  // The length goes first because it gives the more telling message, such as "tiene 90 bytes en
  // lugar de 100". The digest is compared only when the lengths agree.
  if (longitud != firmado.longitud) {
    return "tiene " + std::to_string(longitud) + " bytes en lugar de " + std::to_string(firmado.longitud);
  }
  if (sha256 != firmado.sha256) return "su SHA-256 es otro";
  return "";
}

}  // namespace updater::release
