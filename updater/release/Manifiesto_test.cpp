/*
 * Pins down the text form of the signed manifest from both directions: the readers must accept
 * exact texts and refuse malformed ones, and the writers must give back the same bytes that were
 * read. The cases join shared pieces, a head with version, list digest and expiry, then package
 * lines, then a signature line. Keys and signatures are filler bytes, so it is the parsing that is
 * under test and not the cryptography. The last case ties the manifest's size limit to that of the
 * list.
 */
#include "updater/release/Manifiesto.h"

#include <gtest/gtest.h>

#include "updater/release/Codificacion.h"
#include "updater/release/FechaUtc.h"

namespace updater::release {
namespace {

const std::string kSha(64, 'a');
// Only the length has to be right for the parser: 64 bytes pass here, while 63 are refused in the
// malformed cases.
const std::string kFirma = "firma " + Base64(std::vector<uint8_t>(64, 7)) + "\n";
const std::string kCabeza = "valdoria-firma 1\nlista " + std::string(64, '0') + "\ncaduca 2027-01-17T19:50:20Z\n";

TEST(ManifiestoTest, ReadsEveryRecord) {
  const std::string firmado = kCabeza + "paquete " + kSha + " 0 http://h/p/a b.zip\n" + "paquete " + std::string(64, 'f') +
                              " 18446744073709551615 http://h/3.BMP\n";
  // The second round drops the final LF: it is optional after the signature, though a chain file
  // must have it.
  for (const std::string& fin : {kFirma, kFirma.substr(0, kFirma.size() - 1)}) {
    std::optional<Manifiesto> m = LeerManifiesto(firmado + fin);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lista, platform::Sha256Digest{});
    EXPECT_EQ(m->caduca, *LeerFechaUtc("2027-01-17T19:50:20Z"));
    ASSERT_EQ(m->paquetes.size(), 2u);
    EXPECT_EQ(m->paquetes[0].URL, "http://h/p/a b.zip");
    EXPECT_EQ(m->paquetes[0].longitud, 0u);
    // Two hex digits make one byte, so 64 times "a" reads as 32 bytes of 0xaa.
    EXPECT_EQ(m->paquetes[0].sha256[31], 0xaa);
    EXPECT_EQ(m->paquetes[1].longitud, UINT64_MAX);
    // The lookup compares case exactly and points into `paquetes`, so the result lives no longer
    // than the manifest.
    EXPECT_EQ(m->Paquete("http://h/3.BMP"), &m->paquetes[1]);
    EXPECT_EQ(m->Paquete("http://h/3.bmp"), nullptr);
    EXPECT_EQ(m->firma[0], 7);
    // `firmado` is the number of bytes before the signature line, the part that the signature
    // covers.
    EXPECT_EQ(m->firmado, firmado.size());
    // What the writer makes of the records is the signed text itself.
    EXPECT_EQ(TextoFirmado(m->lista, m->caduca, m->paquetes), firmado);
  }
}

TEST(ManifiestoTest, ReadsTheKeyChainBeforeTheList) {
  const std::string k1 = Base64(std::vector<uint8_t>(32, 1)), k2 = Base64(std::vector<uint8_t>(32, 2));
  const std::string s1 = Base64(std::vector<uint8_t>(64, 3)), s2 = Base64(std::vector<uint8_t>(64, 4));
  const std::string cadena = "clave " + k1 + " " + s1 + "\nclave " + k2 + " " + s2 + "\n";
  // 17 is the length of "valdoria-firma 1" with its LF, so the chain goes between the version line
  // and the list line.
  const std::string firmado = "valdoria-firma 1\n" + cadena + kCabeza.substr(17) + "paquete " + kSha + " 1 http://h/1.zip\n";
  std::optional<Manifiesto> m = LeerManifiesto(firmado + kFirma);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->cadena.size(), 2u);
  EXPECT_EQ(m->cadena[0].clave[0], 1);
  EXPECT_EQ(m->cadena[1].firma[63], 4);
  EXPECT_EQ(TextoFirmado(m->cadena, m->lista, m->caduca, m->paquetes), firmado);
  EXPECT_EQ(m->firmado, firmado.size());
  // The chain file holds the same lines, and nothing else.
  std::optional<std::vector<ClaveEncadenada>> c = LeerCadena(cadena);
  ASSERT_TRUE(c);
  EXPECT_EQ(LineaClave((*c)[0]) + LineaClave((*c)[1]), cadena);
  // An empty text is a valid chain of no keys, which is how a folder without updater.claves is
  // read.
  EXPECT_TRUE(LeerCadena("") && LeerCadena("")->empty());
  // In turn: no final LF, an empty line at the end, a key without its signature, a third word, and
  // a record of another kind.
  for (const std::string& malo : {cadena.substr(0, cadena.size() - 1), cadena + "\n", "clave " + k1 + "\n",
                                  "clave " + k1 + " " + s1 + " x\n", "lista " + kSha + "\n"}) {
    std::string error;
    EXPECT_FALSE(LeerCadena(malo, &error)) << malo;
    EXPECT_TRUE(error.starts_with("línea ")) << error;
  }
}

TEST(ManifiestoTest, RefusesEveryMalformedText) {
  const std::string p = "paquete " + kSha + " 5 http://h/x.zip\n";
  const std::pair<std::string, const char*> casos[] = {
      {"", "línea 1: falta"},
      {"valdoria-firma 2\n", "línea 1: versión"},
      {"<html>\n", "línea 1: no es"},
      {"valdoria-firma 1\r\n", "línea 1: las líneas deben terminar en LF"},
      {"valdoria-firma 1\n", "línea 2: falta"},
      {"valdoria-firma 1\nlista " + std::string(64, 'A') + "\n", "línea 2: se esperaba"},
      {"valdoria-firma 1\nlista " + std::string(63, '0') + "\n", "línea 2: se esperaba"},
      {"valdoria-firma 1\ncaduca 2027-01-17T19:50:20Z\n", "línea 2: se esperaba"},
      {"valdoria-firma 1\nclave " + Base64(std::vector<uint8_t>(32, 1)) + "\n", "línea 2: se esperaba \"clave\""},
      {"valdoria-firma 1\nclave " + Base64(std::vector<uint8_t>(31, 1)) + " " + Base64(std::vector<uint8_t>(64, 1)) + "\n",
       "línea 2: se esperaba \"clave\""},
      // The chain comes before the list, never after it.
      {kCabeza + "clave " + Base64(std::vector<uint8_t>(32, 1)) + " " + Base64(std::vector<uint8_t>(64, 1)) + "\n" + kFirma,
       "línea 4: se esperaba \"paquete\" o"},
      {"valdoria-firma 1\nlista " + std::string(64, '0') + "\ncaduca 2027-02-30T00:00:00Z\n", "línea 3: se esperaba"},
      {kCabeza, "línea 4: falta"},
      {kCabeza + p, "línea 5: falta"},
      {kCabeza + p + p + kFirma, "línea 5: la dirección http://h/x.zip aparece dos veces"},
      {kCabeza + "paquete " + kSha + " 05 http://h/x.zip\n" + kFirma, "línea 4: se esperaba \"paquete\""},
      {kCabeza + "paquete " + kSha + " -5 http://h/x.zip\n" + kFirma, "línea 4: se esperaba \"paquete\""},
      {kCabeza + "paquete " + kSha + " 18446744073709551616 http://h/x.zip\n" + kFirma, "línea 4: se esperaba \"paquete\""},
      {kCabeza + "paquete " + kSha + " 5 \n" + kFirma, "línea 4: se esperaba \"paquete\""},
      {kCabeza + "paquete " + kSha + " 5\n" + kFirma, "línea 4: se esperaba \"paquete\""},
      {kCabeza + "lista " + kSha + "\n" + kFirma, "línea 4: se esperaba \"paquete\" o"},
      {kCabeza + "firma " + Base64(std::vector<uint8_t>(63, 7)) + "\n", "línea 4: la firma"},
      {kCabeza + kFirma + "\n", "línea 5: sobra"},
      {kCabeza + kFirma + p, "línea 5: sobra"},
  };
  for (const auto& [texto, motivo] : casos) {
    std::string error;
    EXPECT_FALSE(LeerManifiesto(texto, &error)) << texto;
    EXPECT_TRUE(error.starts_with(motivo)) << texto << " -> " << error;
  }
}

// The list at its own size limit whose manifest is the longest: entries "#URL#" with the shortest
// distinct URLs (no "#", no LF), each package of a 20-digit length.
TEST(ManifiestoTest, TheLimitHoldsTheManifestOfTheLargestList) {
  std::vector<PaqueteFirmado> paquetes;
  size_t lista = 0;
  std::string url = "";
  // Steps to the next shortest string, counting with the bytes 0x01 to 0xFF but without "#" and
  // LF. After "\x22" comes "\x24"; "\xFF" carries and grows into "\x01\x01".
  const auto siguiente = [](std::string& u) {
    for (size_t i = u.size(); i-- > 0;) {
      if (u[i] == '\xFF') {
        u[i] = '\x01';  // and carry
        continue;
      }
      do ++u[i]; while (u[i] == '#' || u[i] == '\n');
      return;
    }
    u.insert(u.begin(), '\x01');
  };
  for (;;) {
    siguiente(url);
    // The 2 is for the "#" on either side of the URL.
    if (lista + url.size() + 2 > platform::kInetMaxBody) break;
    lista += url.size() + 2;
    paquetes.push_back({{}, UINT64_MAX, url});
  }
  const std::string manifiesto = TextoFirmado({}, 0, paquetes) + kFirma;
  // A three-byte URL costs 5 bytes in the list but 98 in the manifest: 8 + 64 + 1 + 20 + 1 + 3 +
  // 1. The 140 used below is one chain line: 6 + 44 + 1 + 88 + 1.
  EXPECT_GT(manifiesto.size(), 16 * platform::kInetMaxBody);
  // What is left holds a long key chain.
  EXPECT_LE(manifiesto.size() + 7000 * 140, kMaximoManifiesto);
  std::string error;
  // Reading it back also shows that the generated URLs are distinct, since a repeated one is
  // refused.
  std::optional<Manifiesto> m = LeerManifiesto(manifiesto, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->paquetes.size(), paquetes.size());
}

}  // namespace
}  // namespace updater::release
