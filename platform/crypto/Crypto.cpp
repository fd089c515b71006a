// Crypto.h over the crypto library's table (CryptoModule.h): the same classes and failures on both
// builds, wherever the library's code lives.
#include "platform/crypto/Crypto.h"

#include <string>

#include "platform/crypto/CryptoModule.h"

namespace platform {
namespace {

void Wipe(void* p, size_t n) {
  // Writes through a volatile pointer count as visible effects, so the compiler may not drop them
  // even though the memory is about to go out of use.
  auto* v = static_cast<volatile uint8_t*>(p);
  while (n-- > 0) *v++ = 0;
}

}  // namespace

Sha256::Sha256() : handle_(nullptr) {
  std::string error;
  handle_ = Funciones().NuevoSha256(&error);
  // When a constructor throws, the destructor does not run, so LiberarSha256 is not handed this
  // null handle.
  if (handle_ == nullptr) throw CryptoError(error);
}

// A constructed hash holds a handle: the table was loaded before it.
Sha256::~Sha256() { Funciones().LiberarSha256(handle_); }

void Sha256::Update(std::string_view piece) { Funciones().AnadirSha256(handle_, piece); }

Sha256Digest Sha256::Final() {
  Sha256Digest d;
  Funciones().FinalSha256(handle_, &d);
  return d;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Final();
}

Ed25519PrivateKey::~Ed25519PrivateKey() { Wipe(seed_.data(), seed_.size()); }

Ed25519PrivateKey::Ed25519PrivateKey(Ed25519PrivateKey&& other) noexcept : seed_(other.seed_) {
  // Moving a std::array copies its bytes, so the source would keep the secret; it is left as 32
  // zero bytes instead.
  Wipe(other.seed_.data(), other.seed_.size());
}

Ed25519KeyPair GenerateEd25519() {
  std::array<uint8_t, 32> seed{};
  Ed25519PublicKey publica{};
  std::string error;
  const bool generada = Funciones().GenerarEd25519(&seed, &publica, &error);
  // The pair is built before the result is looked at, so that the local seed is wiped on both
  // paths; on a failure the throw then destroys `pair`, whose key wipes its own copy.
  Ed25519KeyPair pair{Ed25519PrivateKey(seed), publica};
  Wipe(seed.data(), seed.size());
  if (!generada) throw CryptoError(error);
  return pair;
}

Ed25519PublicKey PublicKeyOf(const Ed25519PrivateKey& key) {
  Ed25519PublicKey publica;
  std::string error;
  if (!Funciones().ClavePublica(key.seed(), &publica, &error)) throw CryptoError(error);
  return publica;
}

Ed25519Signature SignEd25519(const Ed25519PrivateKey& key, std::string_view message) {
  Ed25519Signature firma;
  std::string error;
  if (!Funciones().Firmar(key.seed(), message, &firma, &error)) throw CryptoError(error);
  return firma;
}

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
  return Funciones().Verificar(key, message, signature);
}

}  // namespace platform
