/*
 * Decides whether a manifest may be acted on for a given list. The configured text becomes public
 * keys, ComprobarManifiesto uses them to accept or refuse the manifest, and PaquetesFirmados then
 * picks the signed line of each URL, against which DiferenciaPaquete compares a package's length
 * and digest. Refusals are thrown as ErrorActualizacion, except in DiferenciaPaquete, which
 * returns the difference as text.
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

}  // namespace

std::vector<platform::Ed25519PublicKey> LeerClavesPublicas(std::string_view texto) {
  std::vector<platform::Ed25519PublicKey> claves;
  // A wholly blank text must be caught here, since the loop refuses an empty piece: "" means no
  // keys, while a key followed by a comma is an error.
  if (SinBlancos(texto).empty()) return claves;
  for (size_t at = 0;;) {
    const size_t coma = texto.find(',', at);
    // Without a further comma the length is npos, which takes the rest. After a trailing comma
    // `at` equals the size, which substr still allows, and the piece is empty.
    const std::string_view clave = SinBlancos(texto.substr(at, coma == std::string_view::npos ? coma : coma - at));
    auto bytes = LeerBase64(clave);
    if (!bytes || bytes->size() != 32) {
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

Manifiesto ComprobarManifiesto(std::string_view manifiesto, std::string_view lista,
                               std::span<const platform::Ed25519PublicKey> claves, int64_t ahora) {
  std::string error;
  std::optional<Manifiesto> m = LeerManifiesto(manifiesto, &error);
  if (!m) throw ErrorActualizacion("La firma de la lista de actualizaciones no es válida (" + error + ").");
  // The signature is checked over the received bytes before the "firma" line, not over a text
  // rebuilt from the parsed fields.
  const std::string_view firmado = manifiesto.substr(0, m->firmado);
  // One matching key is enough. With no keys any_of is false and the manifest is refused.
  const bool firmada = std::any_of(claves.begin(), claves.end(), [&](const platform::Ed25519PublicKey& k) {
    return platform::VerifyEd25519(k, firmado, m->firma);
  });
  if (!firmada) {
    throw ErrorActualizacion(
        "La lista de actualizaciones no está firmada por ninguna de las claves públicas aceptadas: no se instala nada.");
  }
  // The digest in the manifest proves something about the list only once the signature has held,
  // so this comparison comes after it.
  if (platform::Sha256Of(lista) != m->lista) {
    throw ErrorActualizacion(
        "La lista de actualizaciones no coincide con su firma: fue modificada después de firmarse. No se instala nada.");
  }
  if (m->caduca < ahora) {
    throw ErrorActualizacion("La firma de la lista de actualizaciones caducó el " + FechaUtc(m->caduca) +
                             " (UTC): el servidor debe publicar una firma nueva. No se instala nada.");
  }
  return std::move(*m);
}

std::vector<PaqueteFirmado> PaquetesFirmados(const Manifiesto& m, std::span<const std::string> URLs) {
  std::vector<PaqueteFirmado> paquetes;
  // A repeated URL gets its line again, so result i belongs to URLs[i].
  for (const std::string& URL : URLs) {
    const PaqueteFirmado* p = m.Paquete(URL);
    if (p == nullptr) {
      throw ErrorActualizacion("La actualización " + URL +
                               " no figura en la firma de la lista de actualizaciones: no se instala nada.");
    }
    paquetes.push_back(*p);
  }
  return paquetes;
}

std::string DiferenciaPaquete(const PaqueteFirmado& firmado, uint64_t longitud, const platform::Sha256Digest& sha256) {
  // The length goes first: when both differ, the message gives the two sizes.
  if (longitud != firmado.longitud) {
    return "tiene " + std::to_string(longitud) + " bytes en lugar de " + std::to_string(firmado.longitud);
  }
  if (sha256 != firmado.sha256) return "su SHA-256 es otro";
  return "";
}

}  // namespace updater::release
