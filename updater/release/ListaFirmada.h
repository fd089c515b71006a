// The updater's side of a signed release: the manifest fetched from beside the list and checked
// before anything is downloaded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/Crypto.h"
#include "platform/net/Inet.h"
#include "updater/release/Manifiesto.h"

namespace updater::release {

// The manifest's address: the list's own with ".sig" appended.
std::string UrlFirma(const std::string& urlLista);

// Fetches the manifest of the list at `urlLista` with `Inet1` and checks it against the list's
// bytes `lista` (see ComprobarManifiesto). Throws ErrorFirma when it cannot be fetched or fails a
// check.
Manifiesto ObtenerManifiesto(platform::Inet& Inet1, const std::string& urlLista, std::string_view lista,
                             std::span<const platform::Ed25519PublicKey> claves, int64_t ahora,
                             std::optional<platform::Ed25519PublicKey>* seguida = nullptr);

}  // namespace updater::release
