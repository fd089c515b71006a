#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

template <size_t N>
std::array<uint8_t, N> FromHex(const std::string& hex) {
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

TEST(Sha256Test, KnownDigestsAndPieceByPiece) {
  EXPECT_EQ(Sha256Of(""), FromHex<32>("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_EQ(Sha256Of("abc"), FromHex<32>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const std::string text(100000, 'x');
  Sha256 h;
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
  changed[5] ^= 1;
  EXPECT_FALSE(VerifyEd25519(a.publicKey, changed, s));
  EXPECT_FALSE(VerifyEd25519(a.publicKey, message + "x", s));
  s[63] ^= 0x80;
  EXPECT_FALSE(VerifyEd25519(a.publicKey, message, s));
  // Bytes that are no point of the curve are a failed check, not a crash.
  Ed25519PublicKey junk;
  junk.fill(0xFF);
  EXPECT_FALSE(VerifyEd25519(junk, message, SignEd25519(a.privateKey, message)));
}

}  // namespace
}  // namespace platform
