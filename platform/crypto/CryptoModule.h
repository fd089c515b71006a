// The functions of the crypto library behind Crypto.h, as one table. On Linux the table lives in
// the module UpdaterCrypto.so beside the program, opened at the first hash or signature: a run
// without signed releases loads no crypto library. The Windows build links the same table into the
// program (libgcrypt is linked statically there).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/crypto/Crypto.h"

namespace platform {

// Every function reports a failure by its result; none throws, so that no exception has to cross
// from the module into the program. `error` receives the library's words on a failure.
struct FuncionesCripto {
  // A fresh SHA-256, or null with *error filled.
  void* (*NuevoSha256)(std::string* error);
  void (*AnadirSha256)(void* hash, std::string_view piece);
  void (*FinalSha256)(void* hash, Sha256Digest* digest);
  void (*LiberarSha256)(void* hash);
  // A fresh key pair: its seed and its public key.
  bool (*GenerarEd25519)(std::array<uint8_t, 32>* seed, Ed25519PublicKey* publica, std::string* error);
  bool (*ClavePublica)(const std::array<uint8_t, 32>& seed, Ed25519PublicKey* publica, std::string* error);
  bool (*Firmar)(const std::array<uint8_t, 32>& seed, std::string_view mensaje, Ed25519Signature* firma,
                 std::string* error);
  // The contract of VerifyEd25519.
  bool (*Verificar)(const Ed25519PublicKey& clave, std::string_view mensaje, const Ed25519Signature& firma);
};

// The table of the crypto library, linked (Windows) or exported by the module (Linux).
extern "C" const FuncionesCripto* Valdoria_FuncionesCripto();
using ObtenerFuncionesCripto = decltype(&Valdoria_FuncionesCripto);
inline constexpr const char* kFuncionesCripto = "Valdoria_FuncionesCripto";

// The table in use, loaded at the first call. Throws CryptoError, saying why, when the crypto
// cannot be had (the module is missing beside the program or does not load).
const FuncionesCripto& Funciones();

}  // namespace platform
