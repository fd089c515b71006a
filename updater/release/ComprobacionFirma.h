// The checks of a signed release, the same for the updater and for the operator's tool: whose key
// signed the manifest, whether it covers these exact list bytes, whether it is still current, and
// which signed length and SHA-256 each package must have.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/Crypto.h"
#include "updater/release/Manifiesto.h"

namespace updater::release {

// The PublicKey setting: one or more base64 Ed25519 keys separated by commas, blanks around each
// ignored. Empty for a blank text (no signatures required).
// Throws ErrorActualizacion for a text with a key that is not 32 bytes in canonical base64.
std::vector<platform::Ed25519PublicKey> LeerClavesPublicas(std::string_view texto);

// Checks the manifest text `manifiesto` for the list bytes `lista` at the time `ahora` (seconds
// since the epoch) and returns it. Throws ErrorActualizacion, in this order of checks, when it is
// malformed, signed by none of `claves`, made for other list bytes, or expired (its caduca lies
// before `ahora`). REQUIRES: claves not empty.
Manifiesto ComprobarManifiesto(std::string_view manifiesto, std::string_view lista,
                               std::span<const platform::Ed25519PublicKey> claves, int64_t ahora);

// The package lines of `URLs`, in their order. Throws ErrorActualizacion naming the first URL
// that has none.
std::vector<PaqueteFirmado> PaquetesFirmados(const Manifiesto& m, std::span<const std::string> URLs);

// Describes how `recibido` (length and digest of a package's bytes) differs from its signed line
// `firmado`; "" when they match.
std::string DiferenciaPaquete(const PaqueteFirmado& firmado, uint64_t longitud, const platform::Sha256Digest& sha256);

}  // namespace updater::release
