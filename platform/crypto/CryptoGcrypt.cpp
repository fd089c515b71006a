// The crypto library's side of Crypto.h: SHA-256 and Ed25519 on libgcrypt, as the table of
// CryptoModule.h. Built into UpdaterCrypto.so on Linux, linked into the program on Windows.
#include <gcrypt.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/crypto/CryptoModule.h"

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

// Ed25519 is composed here from the library's SHA-512 and its group operations on the curve:
// the library's own EdDSA takes the message inside an S-expression, whose data hold at most
// 65,535 bytes, while a manifest grows with every release.
struct MpiDeleter {
  void operator()(gcry_mpi_t m) const noexcept { gcry_mpi_release(m); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiDeleter>;
struct PuntoDeleter {
  void operator()(gcry_mpi_point_t p) const noexcept { gcry_mpi_point_release(p); }
};
using Punto = std::unique_ptr<std::remove_pointer_t<gcry_mpi_point_t>, PuntoDeleter>;
struct CtxDeleter {
  void operator()(gcry_ctx_t c) const noexcept { gcry_ctx_release(c); }
};

// Numbers in secure memory get the library's constant-time scalar multiplication.
Mpi NuevoSecreto() { return Mpi(gcry_mpi_snew(0)); }
Punto NuevoPunto() { return Punto(gcry_mpi_point_new(0)); }

std::string_view Texto(std::span<const uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::array<uint8_t, 64> Sha512Of(std::initializer_list<std::string_view> partes) {
  gcry_md_hd_t h = nullptr;
  if (gcry_md_open(&h, GCRY_MD_SHA512, 0) != 0) throw CryptoError("gcry_md_open failed");
  std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, decltype(&gcry_md_close)> hash(h, &gcry_md_close);
  for (std::string_view p : partes) gcry_md_write(h, p.data(), p.size());
  const unsigned char* d = gcry_md_read(h, GCRY_MD_SHA512);
  if (d == nullptr) throw CryptoError("gcry_md_read failed");
  std::array<uint8_t, 64> out;
  std::memcpy(out.data(), d, out.size());
  return out;
}

// The little-endian number `bytes` (RFC 8032's encoding), reduced modulo `n` unless n is null.
Mpi Escalar(std::span<const uint8_t> bytes, gcry_mpi_t n, bool secreto) {
  std::array<uint8_t, 64> be{};
  if (bytes.size() > be.size()) throw CryptoError("number too long");
  std::reverse_copy(bytes.begin(), bytes.end(), be.begin());
  gcry_mpi_t v = nullptr;
  const gcry_error_t e = gcry_mpi_scan(&v, GCRYMPI_FMT_USG, be.data(), bytes.size(), nullptr);
  Wipe(be.data(), be.size());
  if (e != 0) throw CryptoError("gcry_mpi_scan failed");
  Mpi valor(v);
  if (secreto) gcry_mpi_set_flag(valor.get(), GCRYMPI_FLAG_SECURE);
  if (n == nullptr) return valor;
  Mpi resto = secreto ? NuevoSecreto() : Mpi(gcry_mpi_new(0));
  gcry_mpi_mod(resto.get(), valor.get(), n);
  return resto;
}

// `v` as 32 little-endian bytes. REQUIRES: v below 2^256.
std::array<uint8_t, 32> LittleEndian32(gcry_mpi_t v) {
  std::array<uint8_t, 32> be{};
  size_t escritos = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, be.data(), be.size(), &escritos, v) != 0) throw CryptoError("gcry_mpi_print failed");
  std::array<uint8_t, 32> le{};
  for (size_t i = 0; i < escritos; ++i) le[i] = be[escritos - 1 - i];
  Wipe(be.data(), be.size());
  return le;
}

struct Curva {
  Curva() {
    gcry_ctx_t c = nullptr;
    if (gcry_mpi_ec_new(&c, nullptr, "Ed25519") != 0) throw CryptoError("gcry_mpi_ec_new failed");
    ctx.reset(c);
    n.reset(gcry_mpi_ec_get_mpi("n", c, 1));
    G.reset(gcry_mpi_ec_get_point("g", c, 1));
    if (!n || !G) throw CryptoError("the curve has no order or base point");
  }

  Punto PorBase(gcry_mpi_t escalar) const {
    Punto p = NuevoPunto();
    gcry_mpi_ec_mul(p.get(), escalar, G.get(), ctx.get());
    return p;
  }

  // RFC 8032, 5.1.2: y in little-endian order, the lowest bit of x in the top bit.
  std::array<uint8_t, 32> Codificar(gcry_mpi_point_t p) const {
    const Mpi x(gcry_mpi_new(0)), y(gcry_mpi_new(0));
    if (gcry_mpi_ec_get_affine(x.get(), y.get(), p, ctx.get()) != 0) throw CryptoError("point at infinity");
    std::array<uint8_t, 32> out = LittleEndian32(y.get());
    if (gcry_mpi_test_bit(x.get(), 0)) out[31] |= 0x80;
    return out;
  }

  // The point that `bytes` encode; nullopt for bytes that encode none.
  std::optional<Punto> Decodificar(std::span<const uint8_t, 32> bytes) const {
    const Mpi valor(gcry_mpi_set_opaque_copy(nullptr, bytes.data(), 256));
    Punto p = NuevoPunto();
    if (!valor || gcry_mpi_ec_decode_point(p.get(), valor.get(), ctx.get()) != 0) return std::nullopt;
    return p;
  }

  std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, CtxDeleter> ctx;
  Mpi n;
  Punto G;
};

void* NuevoSha256(std::string* error) {
  try {
    Init();
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, GCRY_MD_SHA256, 0) != 0) throw CryptoError("gcry_md_open failed");
    return h;
  } catch (const CryptoError& e) {
    *error = e.what();
    return nullptr;
  }
}

void AnadirSha256(void* hash, std::string_view piece) {
  gcry_md_write(static_cast<gcry_md_hd_t>(hash), piece.data(), piece.size());
}

void FinalSha256(void* hash, Sha256Digest* digest) {
  std::memcpy(digest->data(), gcry_md_read(static_cast<gcry_md_hd_t>(hash), GCRY_MD_SHA256), digest->size());
}

void LiberarSha256(void* hash) { gcry_md_close(static_cast<gcry_md_hd_t>(hash)); }

bool GenerarEd25519(std::array<uint8_t, 32>* seed, Ed25519PublicKey* publica, std::string* error) {
  try {
    Init();
    Sexp parms = Build("(genkey(ecc(curve Ed25519)(flags eddsa)))");
    gcry_sexp_t key = nullptr;
    if (gcry_pk_genkey(&key, parms.get()) != 0) throw CryptoError("gcry_pk_genkey failed");
    Sexp keys(key);
    Sexp secret(gcry_sexp_find_token(keys.get(), "private-key", 0));
    if (!secret) throw CryptoError("no private-key in the library's answer");
    Extract(secret.get(), "d", seed->data(), seed->size());
    Extract(secret.get(), "q", publica->data(), publica->size());
    return true;
  } catch (const CryptoError& e) {
    *error = e.what();
    return false;
  }
}

bool ClavePublica(const std::array<uint8_t, 32>& seed, Ed25519PublicKey* publica, std::string* error) {
  try {
    Init();
    // The library derives the point from the seed when the key is tested for consistency.
    Sexp secret = Build("(private-key(ecc(curve Ed25519)(flags eddsa)(d %b)))", 32, seed.data());
    gcry_ctx_t ctx = nullptr;
    if (gcry_mpi_ec_new(&ctx, secret.get(), nullptr) != 0) throw CryptoError("gcry_mpi_ec_new failed");
    std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, decltype(&gcry_ctx_release)> context(ctx, &gcry_ctx_release);
    gcry_mpi_t q = gcry_mpi_ec_get_mpi("q@eddsa", ctx, 1);
    if (q == nullptr) throw CryptoError("no public point");
    std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, decltype(&gcry_mpi_release)> point(q, &gcry_mpi_release);
    unsigned int bits = 0;
    const auto* bytes = static_cast<const uint8_t*>(gcry_mpi_get_opaque(q, &bits));
    if (bytes == nullptr || bits / 8 != publica->size()) throw CryptoError("unexpected size of the public point");
    std::memcpy(publica->data(), bytes, publica->size());
    return true;
  } catch (const CryptoError& e) {
    *error = e.what();
    return false;
  }
}

bool Firmar(const std::array<uint8_t, 32>& seed, std::string_view message, Ed25519Signature* firma,
            std::string* error) {
  try {
    Init();
    const Curva curva;
    // RFC 8032, 5.1.6: the secret scalar and the prefix come from the seed's SHA-512.
    std::array<uint8_t, 64> h = Sha512Of({std::string_view(reinterpret_cast<const char*>(seed.data()), 32)});
    h[0] &= 248;
    h[31] &= 127;
    h[31] |= 64;
    const Mpi a = Escalar(std::span(h).first(32), curva.n.get(), true);
    const std::string_view prefijo(reinterpret_cast<const char*>(h.data()) + 32, 32);
    const Punto A = curva.PorBase(a.get());
    const std::array<uint8_t, 32> Acod = curva.Codificar(A.get());
    std::array<uint8_t, 64> rh = Sha512Of({prefijo, message});
    const Mpi r = Escalar(rh, curva.n.get(), true);
    Wipe(h.data(), h.size());
    Wipe(rh.data(), rh.size());
    const std::array<uint8_t, 32> R = curva.Codificar(curva.PorBase(r.get()).get());
    const Mpi k = Escalar(Sha512Of({Texto(R), Texto(Acod), message}), curva.n.get(), false);
    const Mpi S = NuevoSecreto();
    gcry_mpi_mulm(S.get(), k.get(), a.get(), curva.n.get());
    gcry_mpi_addm(S.get(), S.get(), r.get(), curva.n.get());
    std::copy(R.begin(), R.end(), firma->begin());
    const std::array<uint8_t, 32> Scod = LittleEndian32(S.get());
    std::copy(Scod.begin(), Scod.end(), firma->begin() + 32);
    return true;
  } catch (const CryptoError& e) {
    *error = e.what();
    return false;
  }
}

bool Verificar(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
  try {
    Init();
    const Curva curva;
    const std::span<const uint8_t> R = std::span(signature).first(32), Sbytes = std::span(signature).last(32);
    // RFC 8032, 5.1.7: S must be below the group order (no second form of one signature).
    const Mpi S = Escalar(Sbytes, nullptr, false);
    if (gcry_mpi_cmp(S.get(), curva.n.get()) >= 0) return false;
    const std::optional<Punto> A = curva.Decodificar(key);
    if (!A) return false;
    const Mpi k = Escalar(Sha512Of({Texto(R), Texto(key), message}), curva.n.get(), false);
    const Punto sB = curva.PorBase(S.get());
    const Punto kA = NuevoPunto();
    gcry_mpi_ec_mul(kA.get(), k.get(), A->get(), curva.ctx.get());
    const Punto P = NuevoPunto();
    gcry_mpi_ec_sub(P.get(), sB.get(), kA.get(), curva.ctx.get());
    const std::array<uint8_t, 32> Pcod = curva.Codificar(P.get());
    return std::equal(Pcod.begin(), Pcod.end(), R.begin());
  } catch (const CryptoError&) {
    return false;
  }
}

constexpr FuncionesCripto kFunciones = {NuevoSha256,  AnadirSha256, FinalSha256, LiberarSha256,
                                        GenerarEd25519, ClavePublica, Firmar,     Verificar};

}  // namespace

// Exported from the module; in a program that links the library, an ordinary function.
extern "C" __attribute__((visibility("default"))) const FuncionesCripto* Valdoria_FuncionesCripto() {
  return &kFunciones;
}

}  // namespace platform
