#include "platform/crypto/Crypto.h"

#include <gcrypt.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
namespace {

void Init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (gcry_check_version("1.9.0") == nullptr) throw CryptoError("libgcrypt 1.9 or newer is needed");
    // Only signatures are checked in the updater, and the tool's secret lives for a moment: the
    // library's locked pool would only add a warning on systems that refuse to lock memory.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

struct SexpDeleter {
  void operator()(gcry_sexp_t s) const noexcept { gcry_sexp_release(s); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpDeleter>;

void Wipe(void* p, size_t n) {
  auto* v = static_cast<volatile uint8_t*>(p);
  while (n-- > 0) *v++ = 0;
}

Sexp Build(const char* format, auto... args) {
  gcry_sexp_t s = nullptr;
  if (gcry_sexp_build(&s, nullptr, format, args...) != 0) throw CryptoError("gcry_sexp_build failed");
  return Sexp(s);
}

// The message as the library's EdDSA takes it: no prehash, the bytes themselves.
Sexp Data(std::string_view message) {
  if (message.size() > INT_MAX) throw CryptoError("message too long");
  return Build("(data(flags eddsa)(hash-algo sha512)(value %b))", static_cast<int>(message.size()), message.data());
}

// The value of the token `name` below `s`, exactly `out.size()` bytes. An EdDSA point may come
// with the 0x40 prefix of the library's native form.
void Extract(gcry_sexp_t s, const char* name, uint8_t* out, size_t size) {
  Sexp token(gcry_sexp_find_token(s, name, 0));
  if (!token) throw CryptoError(std::string("no ") + name + " in the library's answer");
  size_t length = 0;
  const char* data = gcry_sexp_nth_data(token.get(), 1, &length);
  if (data != nullptr && length == size + 1 && static_cast<uint8_t>(data[0]) == 0x40) {
    ++data;
    --length;
  }
  if (data == nullptr || length != size) throw CryptoError(std::string("unexpected size of ") + name);
  std::memcpy(out, data, size);
}

Sexp PrivateKey(const Ed25519PrivateKey& key) {
  return Build("(private-key(ecc(curve Ed25519)(flags eddsa)(d %b)))", 32, key.seed().data());
}

}  // namespace

Sha256::Sha256() : handle_(nullptr) {
  Init();
  gcry_md_hd_t h = nullptr;
  if (gcry_md_open(&h, GCRY_MD_SHA256, 0) != 0) throw CryptoError("gcry_md_open failed");
  handle_ = h;
}

Sha256::~Sha256() { gcry_md_close(static_cast<gcry_md_hd_t>(handle_)); }

void Sha256::Update(std::string_view piece) { gcry_md_write(static_cast<gcry_md_hd_t>(handle_), piece.data(), piece.size()); }

Sha256Digest Sha256::Final() {
  Sha256Digest d;
  std::memcpy(d.data(), gcry_md_read(static_cast<gcry_md_hd_t>(handle_), GCRY_MD_SHA256), d.size());
  return d;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Final();
}

Ed25519PrivateKey::~Ed25519PrivateKey() { Wipe(seed_.data(), seed_.size()); }

Ed25519PrivateKey::Ed25519PrivateKey(Ed25519PrivateKey&& other) noexcept : seed_(other.seed_) {
  Wipe(other.seed_.data(), other.seed_.size());
}

Ed25519KeyPair GenerateEd25519() {
  Init();
  Sexp parms = Build("(genkey(ecc(curve Ed25519)(flags eddsa)))");
  gcry_sexp_t key = nullptr;
  if (gcry_pk_genkey(&key, parms.get()) != 0) throw CryptoError("gcry_pk_genkey failed");
  Sexp keys(key);
  Sexp secret(gcry_sexp_find_token(keys.get(), "private-key", 0));
  if (!secret) throw CryptoError("no private-key in the library's answer");
  std::array<uint8_t, 32> seed;
  Extract(secret.get(), "d", seed.data(), seed.size());
  Ed25519KeyPair pair{Ed25519PrivateKey(seed), {}};
  Wipe(seed.data(), seed.size());
  Extract(secret.get(), "q", pair.publicKey.data(), pair.publicKey.size());
  return pair;
}

Ed25519PublicKey PublicKeyOf(const Ed25519PrivateKey& key) {
  Init();
  // The library derives the point from the seed when the key is tested for consistency.
  Sexp secret = PrivateKey(key);
  gcry_ctx_t ctx = nullptr;
  if (gcry_mpi_ec_new(&ctx, secret.get(), nullptr) != 0) throw CryptoError("gcry_mpi_ec_new failed");
  std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, decltype(&gcry_ctx_release)> context(ctx, &gcry_ctx_release);
  gcry_mpi_t q = gcry_mpi_ec_get_mpi("q@eddsa", ctx, 1);
  if (q == nullptr) throw CryptoError("no public point");
  std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, decltype(&gcry_mpi_release)> point(q, &gcry_mpi_release);
  unsigned int bits = 0;
  const auto* bytes = static_cast<const uint8_t*>(gcry_mpi_get_opaque(q, &bits));
  Ed25519PublicKey pk;
  if (bytes == nullptr || bits / 8 != pk.size()) throw CryptoError("unexpected size of the public point");
  std::memcpy(pk.data(), bytes, pk.size());
  return pk;
}

Ed25519Signature SignEd25519(const Ed25519PrivateKey& key, std::string_view message) {
  Init();
  Sexp secret = PrivateKey(key);
  Sexp data = Data(message);
  gcry_sexp_t result = nullptr;
  if (gcry_pk_sign(&result, data.get(), secret.get()) != 0) throw CryptoError("gcry_pk_sign failed");
  Sexp signature(result);
  Ed25519Signature s;
  Extract(signature.get(), "r", s.data(), 32);
  Extract(signature.get(), "s", s.data() + 32, 32);
  return s;
}

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
  try {
    Init();
    Sexp pk = Build("(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))", 32, key.data());
    Sexp sig = Build("(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32, signature.data() + 32);
    Sexp data = Data(message);
    return gcry_pk_verify(sig.get(), data.get(), pk.get()) == 0;
  } catch (const CryptoError&) {
    return false;
  }
}

}  // namespace platform
