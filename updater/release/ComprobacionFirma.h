// The checks of a signed release, the same for the updater and for the operator's tool: whose key
// signed the manifest, whether it covers these exact list bytes, whether it is still current, and
// which signed length and SHA-256 each package must have.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/Crypto.h"
#include "updater/ErrorActualizacion.h"
#include "updater/release/Manifiesto.h"

namespace updater::release {

// A signed release that fails a check. what() is the detail alone, one short clause in Spanish
// ("la firma de la lista caducó el ..."), for the operator's tool to show as it stands and for the
// updater to put after what the failure means for the player (TextoParaElJugador).
class ErrorFirma : public ErrorActualizacion {
 public:
  using ErrorActualizacion::ErrorActualizacion;
};

// What the player is shown for a failed check of a signed release: what it means and what to do
// (try again later; if it goes on, the official web site `WebSite`), then `detalle`.
std::string TextoParaElJugador(std::string_view detalle, std::string_view WebSite);

// The PublicKey setting: one or more base64 Ed25519 keys separated by commas, blanks around each
// ignored. Empty for a blank text (no signatures required).
// Throws ErrorActualizacion for a text with a key that is not 32 bytes in canonical base64.
std::vector<platform::Ed25519PublicKey> LeerClavesPublicas(std::string_view texto);

// Checks the manifest text `manifiesto` for the list bytes `lista` at the time `ahora` (seconds
// since the epoch) and returns it. Throws ErrorFirma, in this order of checks, when it is
// malformed, its key chain is broken, it is signed by none of `claves` (or, when the chain was
// followed, not by the chain's last key), made for other list bytes, or expired (its caduca lies
// before `ahora`). When the chain was followed and `seguida` is given, stores its last key there
// (else nullopt): the one key to trust from then on. REQUIRES: claves not empty.
Manifiesto ComprobarManifiesto(std::string_view manifiesto, std::string_view lista,
                               std::span<const platform::Ed25519PublicKey> claves, int64_t ahora,
                               std::optional<platform::Ed25519PublicKey>* seguida = nullptr);

// The package lines of `URLs`, in their order. Throws ErrorFirma naming the first URL that has
// none.
std::vector<PaqueteFirmado> PaquetesFirmados(const Manifiesto& m, std::span<const std::string> URLs);

// Describes how `recibido` (length and digest of a package's bytes) differs from its signed line
// `firmado`; "" when they match.
std::string DiferenciaPaquete(const PaqueteFirmado& firmado, uint64_t longitud, const platform::Sha256Digest& sha256);

}  // namespace updater::release
