/*
 * Pins both encodings in both directions: known pairs must convert each way, and texts that differ
 * from the canonical spelling must give nullopt.
 */
#include "updater/release/Codificacion.h"

#include <gtest/gtest.h>

namespace updater::release {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(CodificacionTest, Base64RoundTripsTheStandardsVectors) {
  // RFC 4648, section 10.
  const std::pair<const char*, const char*> casos[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [claro, b64] : casos) {
    EXPECT_EQ(Base64(Bytes(claro)), b64);
    EXPECT_EQ(LeerBase64(b64), Bytes(claro)) << b64;
  }
  // These two bytes split into the digits 62, 63 and 60, which covers "+" and "/", the end of the
  // alphabet.
  EXPECT_EQ(Base64(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(LeerBase64("+/8="), (std::vector<uint8_t>{0xFB, 0xFF}));
}

TEST(CodificacionTest, Base64AcceptsOnlyTheCanonicalSpelling) {
  // "Zh==" and "Zm9=" have a valid shape but set unused bits; "Zg==Zg==" has padding before the
  // last group; "-" and "_" belong to the URL variant of base64.
  for (const char* malo : {"", "Zg", "Zg=", "Zg===", "Z===", "=Zg=", "Zg==Zg==", "Zh==", "Zm9=", "Zm-v", "Zm9v\n",
                           " Zm9v", "Zm_v"}) {
    EXPECT_EQ(LeerBase64(malo), std::nullopt) << malo;
  }
}

TEST(CodificacionTest, HexIsLowercaseOnly) {
  EXPECT_EQ(Hex(std::vector<uint8_t>{0x00, 0xAB, 0x7F}), "00ab7f");
  EXPECT_EQ(LeerHex("00ab7f"), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
  EXPECT_EQ(LeerHex(""), std::vector<uint8_t>{});
  for (const char* malo : {"0", "AB", "0g", "a b"}) EXPECT_EQ(LeerHex(malo), std::nullopt) << malo;
}

}  // namespace
}  // namespace updater::release
