/*
 * Checks SHA-256 and Ed25519 against published values, against themselves and against libgcrypt's
 * own EdDSA. FromHex turns the expected values into the byte arrays that the functions return. The
 * two Library helpers call libgcrypt directly, so a mistake shared by SignEd25519 and
 * VerifyEd25519 would still show. They do no initialisation of their own: their test calls
 * GenerateEd25519 first, whose path goes through Init.
 */
#include "platform/crypto/Crypto.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace platform {
namespace {

template <size_t N>
std::array<uint8_t, N> FromHex(const std::string& hex) {
  std::array<uint8_t, N> out{};
  // Byte i comes from digits 2i and 2i+1, so "e3b0" gives 0xE3, 0xB0. A string that ends too early
  // makes substr or stoi throw; digits past 2N are ignored.
  for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

TEST(Sha256Test, KnownDigestsAndPieceByPiece) {
  EXPECT_EQ(Sha256Of(""), FromHex<32>("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_EQ(Sha256Of("abc"), FromHex<32>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const std::string text(100000, 'x');
  Sha256 h;
  // 100,000 is no multiple of 777: after 128 full pieces substr cuts the last one to the 544 bytes
  // left.
  for (size_t at = 0; at < text.size(); at += 777) h.Update(std::string_view(text).substr(at, 777));
  EXPECT_EQ(h.Final(), Sha256Of(text));
}

// RFC 8032, section 7.1, tests 1 and 2.
struct Vector {
  const char* seed;
  const char* publicKey;
  std::string message;
  const char* signature;
};
// Each signature is split in the source at its halves, R and then S, 64 digits each. The first
// message is empty, the second is the single byte 0x72.
const Vector kVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
     "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
     "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

TEST(Ed25519Test, MatchesTheStandardsVectors) {
  for (const Vector& v : kVectors) {
    const Ed25519PrivateKey key(FromHex<32>(v.seed));
    EXPECT_EQ(PublicKeyOf(key), FromHex<32>(v.publicKey));
    const Ed25519Signature s = SignEd25519(key, v.message);
    // Exact equality can be asked for because Ed25519 derives its nonce from the seed and the
    // message, not from a random source.
    EXPECT_EQ(s, FromHex<64>(v.signature));
    EXPECT_TRUE(VerifyEd25519(FromHex<32>(v.publicKey), v.message, s));
  }
}

TEST(Ed25519Test, RejectsAnyChangeAndAnotherKey) {
  const Ed25519KeyPair a = GenerateEd25519(), b = GenerateEd25519();
  EXPECT_NE(a.publicKey, b.publicKey);
  EXPECT_EQ(PublicKeyOf(a.privateKey), a.publicKey);
  const std::string message = "valdoria-firma 1\nlista 00\n";
  Ed25519Signature s = SignEd25519(a.privateKey, message);
  EXPECT_TRUE(VerifyEd25519(a.publicKey, message, s));
  EXPECT_FALSE(VerifyEd25519(b.publicKey, message, s));
  std::string changed = message;
  // One flipped bit turns the 'r' of "valdoria" into 's'; the length stays the same.
  changed[5] ^= 1;
  EXPECT_FALSE(VerifyEd25519(a.publicKey, changed, s));
  EXPECT_FALSE(VerifyEd25519(a.publicKey, message + "x", s));
  // This is the top bit of S, which is little-endian. It lifts S to at least 2^255, far above the
  // group order, so the range check refuses it.
  s[63] ^= 0x80;
  EXPECT_FALSE(VerifyEd25519(a.publicKey, message, s));
  // Bytes that are no point of the curve are a failed check, not a crash.
  Ed25519PublicKey junk;
  junk.fill(0xFF);
  // Signed afresh because `s` was damaged above: the key must be the only reason for the refusal.
  EXPECT_FALSE(VerifyEd25519(junk, message, SignEd25519(a.privateKey, message)));
}


// A message far past the 65,535 bytes that the library's S-expressions hold, with the signature
// that RFC 8032's reference code gives for it.
std::string LongMessage() {
  std::string m(100000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: i = 0 gives 0, while i =
  // 256 gives (1792 + 1) & 0xFF = 1.
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return m;
}

TEST(Ed25519Test, SignsAndVerifiesMessagesOfAnyLength) {
  const Ed25519PrivateKey key(FromHex<32>(kVectors[0].seed));
  const Ed25519PublicKey pk = FromHex<32>(kVectors[0].publicKey);
  std::string message = LongMessage();
  const Ed25519Signature s = SignEd25519(key, message);
  EXPECT_EQ(s, FromHex<64>("1d38a7d4ed33977bef1d32eec2320c6c67302a6add0f4822226c41d3f23e0a45"
                           "98fe1cd4cda4c957a62a1a67d6b619278b4f3ee563aa82342b9a50ce935d9805"));
  EXPECT_TRUE(VerifyEd25519(pk, message, s));
  // The changed byte lies past offset 65,535, so a hash that stopped at that limit would miss it.
  message[90000] ^= 1;
  EXPECT_FALSE(VerifyEd25519(pk, message, s));
  const std::string big(3 * 1024 * 1024, 'p');
  EXPECT_TRUE(VerifyEd25519(pk, big, SignEd25519(key, big)));
}

// The library's own EdDSA, for messages that fit its S-expressions: the same signatures, and
// each side accepts the other's.
Ed25519Signature LibrarySign(const Ed25519PrivateKey& key, const std::string& m) {
  gcry_sexp_t sk = nullptr, data = nullptr, sig = nullptr;
  EXPECT_EQ(gcry_sexp_build(&sk, nullptr, "(private-key(ecc(curve Ed25519)(flags eddsa)(d %b)))", 32, key.seed().data()), 0u);
  // %b reads an int length and then a pointer from the variable arguments, hence the cast from
  // size_t.
  EXPECT_EQ(gcry_sexp_build(&data, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))", static_cast<int>(m.size()),
                            m.data()),
            0u);
  EXPECT_EQ(gcry_pk_sign(&sig, data, sk), 0u);
  Ed25519Signature out{};
  const char* names[] = {"r", "s"};
  for (int i = 0; i < 2; ++i) {
    gcry_sexp_t t = gcry_sexp_find_token(sig, names[i], 0);
    size_t n = 0;
    const char* v = gcry_sexp_nth_data(t, 1, &n);
    EXPECT_EQ(n, 32u);
    // `v` points into `t`, so the bytes are copied before `t` is released. "r" fills bytes 0 to 31
    // and "s" bytes 32 to 63.
    if (v != nullptr && n == 32) std::memcpy(out.data() + 32 * i, v, 32);
    gcry_sexp_release(t);
  }
  gcry_sexp_release(sk);
  gcry_sexp_release(data);
  gcry_sexp_release(sig);
  return out;
}

bool LibraryVerify(const Ed25519PublicKey& pk, const std::string& m, const Ed25519Signature& s) {
  gcry_sexp_t k = nullptr, data = nullptr, sig = nullptr;
  gcry_sexp_build(&k, nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))", 32, pk.data());
  gcry_sexp_build(&data, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))", static_cast<int>(m.size()), m.data());
  gcry_sexp_build(&sig, nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, s.data(), 32, s.data() + 32);
  const bool ok = gcry_pk_verify(sig, data, k) == 0;
  gcry_sexp_release(k);
  gcry_sexp_release(data);
  gcry_sexp_release(sig);
  return ok;
}

TEST(Ed25519Test, AgreesWithTheLibrarysOwnEdDsa) {
  // The fixed seed repeats the same messages on each run, while the keys are new every time. The
  // longest length, 60,000, stays within what an S-expression holds.
  std::mt19937 random(29);
  for (size_t length : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4096}, size_t{60000}}) {
    const Ed25519KeyPair pair = GenerateEd25519();
    std::string m(length, '\0');
    for (char& c : m) c = static_cast<char>(random());
    const Ed25519Signature ours = SignEd25519(pair.privateKey, m);
    EXPECT_EQ(ours, LibrarySign(pair.privateKey, m)) << length;
    EXPECT_TRUE(LibraryVerify(pair.publicKey, m, ours)) << length;
    Ed25519Signature other = ours;
    // The index moves the damage about: lengths 1, 64, 65 and 4096 hit R at byte 0 or 1, while 63
    // and 60,000 hit S at bytes 63 and 32.
    other[length % 64] ^= 4;
    EXPECT_FALSE(VerifyEd25519(pair.publicKey, m, other)) << length;
    EXPECT_FALSE(LibraryVerify(pair.publicKey, m, other)) << length;
  }
}

TEST(Ed25519Test, RefusesTheSecondFormOfASignature) {
  // S + L is the same number modulo the group order L: RFC 8032 requires S < L.
  const Vector& v = kVectors[0];
  Ed25519Signature s = FromHex<64>(v.signature);
  const std::array<uint8_t, 32> L = FromHex<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  unsigned carry = 0;
  for (size_t i = 0; i < 32; ++i) {
    // Adds from the lowest byte up, as both numbers are little-endian. The first step is 0x5F +
    // 0xED = 0x14C: 0x4C is stored and 1 carried.
    const unsigned sum = s[32 + i] + L[i] + carry;
    s[32 + i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
  }
  // The sum must still fit in 32 bytes, or the stored value would no longer be S + L; here the top
  // byte becomes 0x0B + 0x10 = 0x1B.
  ASSERT_EQ(carry, 0u);
  // R is untouched and S + L times the base point is the same point as before, so the comparison
  // with the group order is what has to refuse this.
  EXPECT_FALSE(VerifyEd25519(FromHex<32>(v.publicKey), v.message, s));
}

}  // namespace
}  // namespace platform
