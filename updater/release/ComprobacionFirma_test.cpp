/*
 * Runs the checks of a signed release from end to end. Most cases sign a manifest in memory with
 * freshly generated keys, pass its text to ComprobarManifiesto and compare the records it returns
 * or the message of the ErrorFirma it throws. The fixture holds two key pairs and the package
 * records that Firmar signs, and Falla turns a refusal into text so that a case fits on one line.
 * The time is passed in as a constant, so no verdict depends on the clock. The remaining cases
 * cover the player's text, the package lookup and the key setting.
 */
#include "updater/release/ComprobacionFirma.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "updater/ErrorActualizacion.h"
#include "updater/release/Codificacion.h"
#include "updater/release/FechaUtc.h"

namespace updater::release {
namespace {

using ::testing::HasSubstr;

constexpr int64_t kAhora = 1797623420;  // 2026-12-18T19:50:20Z
const std::string kLista = "4#http://h/p/7.map#5#http://h/p/extras.zip";

class ComprobacionFirmaTest : public ::testing::Test {
 protected:
  // Signs whatever `paquetes` holds at the time of the call, so a test that needs other packages
  // must change the field first. By default the manifest outlives kAhora by one day (86400 s).
  std::string Firmar(const platform::Ed25519PrivateKey& clave, std::string_view lista = kLista,
                     int64_t caduca = kAhora + 86400) {
    return FirmarManifiesto(clave, platform::Sha256Of(lista), caduca, paquetes);
  }

  // The message of the check's failure, "" when it passes.
  std::string Falla(const std::string& manifiesto, std::vector<platform::Ed25519PublicKey> claves,
                    std::string_view lista = kLista, int64_t ahora = kAhora) {
    // Only ErrorFirma becomes text. An exception of another type leaves Falla and fails the test,
    // so a wrong type cannot pass for a refusal.
    try {
      ComprobarManifiesto(manifiesto, lista, claves, ahora);
      return "";
    } catch (const ErrorFirma& e) {
      return e.what();
    }
  }

  // The chain line that hands over from `de` to `a`.
  static ClaveEncadenada Paso(const platform::Ed25519KeyPair& de, const platform::Ed25519KeyPair& a) {
    // The outgoing key signs the same text that FirmaLaClave rebuilds from the incoming key when
    // it verifies the line.
    return {a.publicKey, platform::SignEd25519(de.privateKey, TextoDeClave(a.publicKey))};
  }

  // GoogleTest builds the fixture anew for each test, so the keys differ every time and no
  // expected value can contain them.
  platform::Ed25519KeyPair a = platform::GenerateEd25519(), b = platform::GenerateEd25519();
  std::vector<PaqueteFirmado> paquetes = {{platform::Sha256Of("MAPA"), 4, "http://h/p/7.map"},
                                          {platform::Sha256Of("zip"), 3, "http://h/p/extras.zip"}};
};

TEST_F(ComprobacionFirmaTest, AcceptsASignatureOfAnyListedKey) {
  // The signer is the second of the two trusted keys, so a check that stopped at the first would
  // fail here.
  const Manifiesto m = ComprobarManifiesto(Firmar(b.privateKey), kLista, std::vector{a.publicKey, b.publicKey}, kAhora);
  EXPECT_EQ(m.paquetes.size(), 2u);
  EXPECT_EQ(Falla(Firmar(a.privateKey), {a.publicKey}), "");
  // The last second of its validity still counts.
  EXPECT_EQ(Falla(Firmar(a.privateKey, kLista, kAhora), {a.publicKey}), "");
}

TEST_F(ComprobacionFirmaTest, RefusesEachBrokenPromise) {
  EXPECT_THAT(Falla("<html>404</html>", {a.publicKey}), HasSubstr("no es válida (línea 1"));
  EXPECT_THAT(Falla(Firmar(b.privateKey), {a.publicKey}), HasSubstr("no está firmada por ninguna"));
  // The signature itself is good here. The list has one entry more than the one signed, so it is
  // the SHA-256 of the list that no longer matches.
  EXPECT_THAT(Falla(Firmar(a.privateKey), {a.publicKey}, kLista + "#6#http://h/p/x.zip"), HasSubstr("modificada"));
  EXPECT_THAT(Falla(Firmar(a.privateKey, kLista, kAhora - 1), {a.publicKey}),
              HasSubstr("caducó el 2026-12-18T19:50:19Z (UTC)"));
  // One changed byte of the signed part (a package's length) breaks the signature.
  std::string m = Firmar(a.privateKey);
  // The blanks on both sides make the search hit the length field of the first package. The new
  // text is as long as the old and still well formed, so the refusal has to come from the
  // signature and not from the reader.
  m.replace(m.find(" 4 "), 3, " 5 ");
  EXPECT_THAT(Falla(m, {a.publicKey}), HasSubstr("no está firmada"));
  // An expired manifest from another key says it is unsigned, not expired: nothing of an unsigned
  // text is believed.
  EXPECT_THAT(Falla(Firmar(b.privateKey, kLista, kAhora - 1), {a.publicKey}), HasSubstr("no está firmada"));
}

TEST_F(ComprobacionFirmaTest, TheKeyChainIsFollowedFromAnyTrustedKeyToItsLast) {
  const platform::Ed25519KeyPair c = platform::GenerateEd25519(), x = platform::GenerateEd25519();
  // The chain runs a to b to c. x stays outside it and plays the stranger in the cases below.
  const std::vector<ClaveEncadenada> cadena = {Paso(a, b), Paso(b, c)};
  const auto firmado = [&](const platform::Ed25519KeyPair& k, std::span<const ClaveEncadenada> con) {
    return FirmarManifiesto(k.privateKey, con, platform::Sha256Of(kLista), kAhora + 60, paquetes);
  };
  struct Caso {
    const char* nombre;
    std::string manifiesto;
    std::vector<platform::Ed25519PublicKey> confiadas;
    std::optional<platform::Ed25519PublicKey> seguida;  // nullopt with `falla`: refused
    std::string falla;
  };
  const Caso casos[] = {
      {"from the first key", firmado(c, cadena), {a.publicKey}, c.publicKey, ""},
      {"from the middle", firmado(c, cadena), {b.publicKey}, c.publicKey, ""},
      {"from one of two keys", firmado(c, cadena), {x.publicKey, a.publicKey}, c.publicKey, ""},
      {"the last key already trusted, no line reached", firmado(c, cadena), {c.publicKey}, std::nullopt, ""},
      {"no chain", firmado(a, {}), {a.publicKey}, std::nullopt, ""},
      {"a retired key signs after the chain", firmado(a, cadena), {a.publicKey}, std::nullopt,
       "no está firmada por la última clave de su cadena"},
      {"a retired key signs alone", firmado(a, {}), {c.publicKey}, std::nullopt, "no está firmada por ninguna"},
      // A stolen old key makes a chain of its own: a player who already follows the real one is not led.
      {"a chain from a retired key", firmado(x, std::vector{Paso(a, x)}), {c.publicKey}, std::nullopt,
       "no está firmada por ninguna"},
      {"a broken link", firmado(c, std::vector{Paso(a, b), Paso(x, c)}), {a.publicKey}, std::nullopt,
       "la cadena de claves de la firma está rota: la clave 2 no está firmada por la anterior"},
  };
  for (const Caso& k : casos) {
    // Starts as a key that no case expects, so a case with nullopt also proves that the check
    // clears the value instead of leaving it untouched.
    std::optional<platform::Ed25519PublicKey> seguida = x.publicKey;
    try {
      ComprobarManifiesto(k.manifiesto, kLista, k.confiadas, kAhora, &seguida);
      // Reached only when nothing was thrown, so a case that should be refused fails here by its
      // non-empty `falla`.
      EXPECT_EQ(k.falla, "") << k.nombre;
      EXPECT_EQ(seguida, k.seguida) << k.nombre;
    } catch (const ErrorFirma& e) {
      EXPECT_THAT(e.what(), HasSubstr(k.falla)) << k.nombre;
      // HasSubstr("") matches any message, so the line above would let an unexpected refusal pass.
      // This one catches it.
      EXPECT_NE(k.falla, "") << k.nombre;
    }
  }
}

TEST(TextoParaElJugadorTest, SaysWhatToDoFirstThenTheDetail) {
  EXPECT_EQ(TextoParaElJugador("la firma caducó", "www.valdoria.example"),
            "No se pudo comprobar que la actualización publicada sea auténtica, así que no se instaló nada y el juego "
            "sigue como estaba. Inténtelo de nuevo más tarde; si el problema continúa, consulte la página oficial en "
            "www.valdoria.example . Detalle: la firma caducó.");
}

// Past the 64 KiB that the crypto library's S-expressions hold: a long manifest passes, and one
// that a server made up (or that another key signed) is refused like any other.
TEST_F(ComprobacionFirmaTest, ChecksManifestsOfAnyLength) {
  std::string lista;
  paquetes.clear();
  for (int i = 0; i < 3000; ++i) {
    const std::string url = "http://h/paquetes/" + std::to_string(i) + ".map";
    lista += std::to_string(i) + "#" + url + "#";
    paquetes.push_back({platform::Sha256Of(url), 4, url});
  }
  const std::string largo = Firmar(a.privateKey, lista);
  // A package line takes 98 bytes plus the digits of its number, 10,890 digits over the 3000
  // lines, so the package lines alone come to 304,890 bytes.
  ASSERT_GT(largo.size(), 300'000u);
  EXPECT_EQ(ComprobarManifiesto(largo, lista, std::vector{a.publicKey}, kAhora).paquetes.size(), 3000u);
  EXPECT_THAT(Falla(Firmar(b.privateKey, lista), {a.publicKey}, lista), HasSubstr("no está firmada por ninguna"));
  std::string inventado = largo;
  // The header also contains "firma ", so the search runs from the end to reach the last line.
  // Eight base64 characters replace eight others, which keeps the signature readable and of the
  // right size, but wrong.
  inventado.replace(inventado.rfind("firma ") + 6, 8, "AAAAAAAA");
  EXPECT_THAT(Falla(inventado, {a.publicKey}, lista), HasSubstr("no está firmada por ninguna"));
}

TEST_F(ComprobacionFirmaTest, EveryEntryNeedsItsPackageLine) {
  const Manifiesto m = ComprobarManifiesto(Firmar(a.privateKey), kLista, std::vector{a.publicKey}, kAhora);
  // The order differs from the manifest's and one URL comes twice: the result must follow the
  // request, one record for each URL asked for.
  const std::vector<std::string> urls = {"http://h/p/extras.zip", "http://h/p/7.map", "http://h/p/extras.zip"};
  const std::vector<PaqueteFirmado> p = PaquetesFirmados(m, urls);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].longitud, 4u);
  EXPECT_EQ(p[2].URL, "http://h/p/extras.zip");
  const std::vector<std::string> otra = {"http://h/p/7.map", "http://h/p/7.MAP"};
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and checks its type.
  EXPECT_THROW(
      try { PaquetesFirmados(m, otra); } catch (const ErrorFirma& e) {
        EXPECT_THAT(e.what(), HasSubstr("la actualización http://h/p/7.MAP no figura en la firma"));
        throw;
      },
      ErrorFirma);
  EXPECT_EQ(DiferenciaPaquete(p[1], 4, platform::Sha256Of("MAPA")), "");
  EXPECT_EQ(DiferenciaPaquete(p[1], 5, platform::Sha256Of("MAPA")), "tiene 5 bytes en lugar de 4");
  EXPECT_EQ(DiferenciaPaquete(p[1], 4, platform::Sha256Of("MAPB")), "su SHA-256 es otro");
}

TEST(ClavesPublicasTest, ReadsOneOrMoreKeys) {
  const std::string k1 = Base64(std::vector<uint8_t>(32, 1)), k2 = Base64(std::vector<uint8_t>(32, 2));
  EXPECT_TRUE(LeerClavesPublicas("").empty());
  EXPECT_TRUE(LeerClavesPublicas("  ").empty());
  EXPECT_EQ(LeerClavesPublicas(k1).size(), 1u);
  const auto dos = LeerClavesPublicas(" " + k1 + " ,\t" + k2 + " ");
  ASSERT_EQ(dos.size(), 2u);
  EXPECT_EQ(dos[1][0], 2);
  // In turn: an empty key after the comma, an empty key before it, a wrong separator, a key of 31
  // bytes and a stray character at the end. In base64 31 and 32 bytes both take 44 characters, so
  // the text's length alone cannot tell the short key apart.
  for (const std::string& malo : {k1 + ",", "," + k1, k1 + ";" + k2, Base64(std::vector<uint8_t>(31, 1)), k1 + "x"}) {
    EXPECT_THROW(LeerClavesPublicas(malo), ErrorActualizacion) << malo;
  }
}

}  // namespace
}  // namespace updater::release
