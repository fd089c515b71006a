// The operator's private key file: "valdoria-clave-privada 1", then the key's 32-byte seed in
// base64, each on a line of its own.
#pragma once

#include <filesystem>
#include <string>

#include "platform/crypto/Crypto.h"

namespace updater::release {

// Writes `clave` to a new file `ruta` (mode 0600; an existing file is never replaced).
// Throws std::runtime_error with a Spanish description on failure.
void GuardarClavePrivada(const std::filesystem::path& ruta, const platform::Ed25519PrivateKey& clave);

// Reads the key file `ruta`. Throws std::runtime_error with a Spanish description when it cannot
// be read or is not a key file.
platform::Ed25519PrivateKey LeerClavePrivada(const std::filesystem::path& ruta);

}  // namespace updater::release
