// The cryptography of signed releases: SHA-256 over a stream of bytes, and Ed25519 key pairs,
// signatures and their verification. Keys and signatures are raw bytes, as RFC 8032 has them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<uint8_t, 32>;
using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

// The crypto library could not do what it was asked (out of memory, a broken installation), or
// could not be loaded at all (on Linux it lives in UpdaterCrypto.so beside the program, opened at
// the first call of any function here).
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SHA-256 of bytes fed piece by piece. Not copyable.
class Sha256 {
 public:
  // Throws CryptoError when the hash cannot be started.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view piece);
  // The digest of everything fed so far. REQUIRES: called once; Update is not called after it.
  Sha256Digest Final();

 private:
  void* handle_;
};

Sha256Digest Sha256Of(std::string_view bytes);

// The 32-byte secret seed of an Ed25519 key; wiped when the object goes away. Not copyable.
class Ed25519PrivateKey {
 public:
  Ed25519PrivateKey() = default;
  explicit Ed25519PrivateKey(const std::array<uint8_t, 32>& seed) : seed_(seed) {}
  ~Ed25519PrivateKey();
  Ed25519PrivateKey(const Ed25519PrivateKey&) = delete;
  Ed25519PrivateKey& operator=(const Ed25519PrivateKey&) = delete;
  Ed25519PrivateKey(Ed25519PrivateKey&& other) noexcept;

  const std::array<uint8_t, 32>& seed() const { return seed_; }

 private:
  std::array<uint8_t, 32> seed_{};
};

struct Ed25519KeyPair {
  Ed25519PrivateKey privateKey;
  Ed25519PublicKey publicKey;
};

// A fresh key pair from the system's strong random source. Throws CryptoError on failure.
Ed25519KeyPair GenerateEd25519();

// The public key that belongs to `key`. Throws CryptoError on failure.
Ed25519PublicKey PublicKeyOf(const Ed25519PrivateKey& key);

// The signature of `message` by `key` (pure Ed25519 of RFC 8032, deterministic), for a message of
// any length. Throws CryptoError on failure.
Ed25519Signature SignEd25519(const Ed25519PrivateKey& key, std::string_view message);

// True exactly when `signature` is a valid signature of `message` (of any length) by `key`. A key
// that is no point of the curve, an S not below the group order, or any failure of the library, is
// false. Throws CryptoError when the library cannot be loaded: no answer can be given then.
bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature);

}  // namespace platform
