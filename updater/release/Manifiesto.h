// The signed manifest served beside the update list as updater.txt.sig: UTF-8, LF line endings,
//   valdoria-firma 1
//   clave <public key> <signature, by the key before it, of its TextoDeClave>   (the key chain, any number)
//   lista <SHA-256 of the list's exact bytes, lowercase hex>
//   caduca <UTC time, YYYY-MM-DDTHH:MM:SSZ>
//   paquete <SHA-256 hex> <length in bytes> <URL exactly as in the list>   (any number of these)
//   firma <base64 of the Ed25519 signature of every byte above this line, its last LF included>
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/Crypto.h"
#include "platform/net/Inet.h"

namespace updater::release {

inline constexpr std::string_view kCabeceraManifiesto = "valdoria-firma 1";

// The largest manifest the updater fetches: enough for every list that the list's own limit
// (platform::kInetMaxBody) admits. A list entry "VERSION#URL#" takes at least the URL and 2 bytes
// more, its package line at most the URL and 95 bytes more (20 digits of length): at most 32
// manifest bytes per list byte. The rest (header, caduca, key chain, firma) gets as much again
// as the list.
inline constexpr uint64_t kMaximoManifiesto = 33 * platform::kInetMaxBody;

struct PaqueteFirmado {
  platform::Sha256Digest sha256{};
  uint64_t longitud = 0;
  std::string URL;
};

// One line of the key chain: a key that replaced the one before it, and that key's signature of
// TextoDeClave(clave).
struct ClaveEncadenada {
  platform::Ed25519PublicKey clave{};
  platform::Ed25519Signature firma{};
  bool operator==(const ClaveEncadenada&) const = default;
};

struct Manifiesto {
  // The operator's key history, oldest first; empty when the operator never changed keys.
  std::vector<ClaveEncadenada> cadena;
  platform::Sha256Digest lista{};
  // Seconds since the epoch after which the manifest is no longer accepted.
  int64_t caduca = 0;
  std::vector<PaqueteFirmado> paquetes;
  platform::Ed25519Signature firma{};
  // How many bytes from the start of the text the signature covers.
  size_t firmado = 0;

  // The package line of `URL`, compared byte for byte; nullptr when there is none.
  const PaqueteFirmado* Paquete(std::string_view URL) const;
};

// Reads a manifest. The firma line is the last; its final LF may be missing. A package URL appears
// at most once. Returns nullopt for any other text and, when `error` is given, stores where and
// why in Spanish ("línea 2: ...").
std::optional<Manifiesto> LeerManifiesto(std::string_view texto, std::string* error = nullptr);

// What the key before `clave` signs to hand over to it: "valdoria-clave 1\n<clave in base64>\n".
std::string TextoDeClave(const platform::Ed25519PublicKey& clave);

// Whether `linea` is signed by `por`, the key it claims to succeed.
bool FirmaLaClave(const platform::Ed25519PublicKey& por, const ClaveEncadenada& linea);

// The first line of `cadena` after line `desde` that is not signed by the line before it; nullopt
// when every one is.
std::optional<size_t> EslabonRoto(std::span<const ClaveEncadenada> cadena, size_t desde = 0);

// One "clave" line, its LF included: the form of the chain in the manifest and in updater.claves.
std::string LineaClave(const ClaveEncadenada& c);

// Reads the chain file updater.claves: "clave" lines only, each ending in LF; an empty text is an
// empty chain. Returns nullopt for any other text and, when `error` is given, stores where and
// why in Spanish ("línea 2: ...").
std::optional<std::vector<ClaveEncadenada>> LeerCadena(std::string_view texto, std::string* error = nullptr);

// The part of a manifest that its signature covers, every line ending in LF.
// REQUIRES: URLs without LF, caduca in years 0000 to 9999.
std::string TextoFirmado(std::span<const ClaveEncadenada> cadena, const platform::Sha256Digest& lista, int64_t caduca,
                         std::span<const PaqueteFirmado> paquetes);
std::string TextoFirmado(const platform::Sha256Digest& lista, int64_t caduca, std::span<const PaqueteFirmado> paquetes);

// The last line, its LF included.
std::string LineaFirma(const platform::Ed25519Signature& firma);

// A whole manifest, signed with `clave`. Throws platform::CryptoError when signing fails.
std::string FirmarManifiesto(const platform::Ed25519PrivateKey& clave, std::span<const ClaveEncadenada> cadena,
                             const platform::Sha256Digest& lista, int64_t caduca,
                             std::span<const PaqueteFirmado> paquetes);
std::string FirmarManifiesto(const platform::Ed25519PrivateKey& clave, const platform::Sha256Digest& lista,
                             int64_t caduca, std::span<const PaqueteFirmado> paquetes);

}  // namespace updater::release
