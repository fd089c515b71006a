// The built updater with PublicKey set, against a release that the built publicar made and a real
// nginx serves: a signed release installs; every broken promise stops the run with its message
// before anything is installed, and leaves the installation byte for byte as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os/TempFolder.h"
#include "testing/InstalacionDePrueba.h"
#include "testing/UpdaterProcess.h"
#include "updater/release/ClavePrivada.h"
#include "updater/release/ComprobacionFirma.h"
#include "testing/EscenarioPublicaciones.h"
#include "updater/release/FechaUtc.h"
#include "testing/FotoDeCarpeta.h"
#include "updater/release/Manifiesto.h"
#include "testing/ArchivoDePrueba.h"

namespace updater::release {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

// Version 3 is one behind the release that SetUp publishes, so a run has something to install. The
// [SONIDO] section is there to show that an update rewrites the version and leaves the player's
// settings alone.
constexpr const char* kConfigs = "[INIT]\r\nversion=3\r\n\r\n[SONIDO]\r\nMusica=1\r\n";

// Builds on the installation fixture, which supplies the program folder, the served folder and
// nginx. Each test starts from a correctly signed release of version 4, then changes what is
// served or what is installed and runs the updater.
class UpdaterFirmadoTest : public prueba::InstalacionDePrueba<> {
 protected:
  // The order matters: `firmar` needs both the key file and the list that `nueva` writes. The
  // first 44 characters of the output are the public key without its newline.
  void SetUp() override {
    Instalar(UPDATER_PROGRAMA, "Updater", kConfigs);
    clave1 = Publicar({"claves", Ruta("k1")}).substr(0, 44);
    clave2 = Publicar({"claves", Ruta("k2")}).substr(0, 44);
    Escribir(Ruta("7.map"), "MAPA");
    Publicar({"nueva", www.path().string(), "4", "http://" + nginx.Host(), Ruta("7.map")});
    Publicar({"firmar", Ruta("k1"), www.path().string()});
  }

  // Publishing is only preparation in these tests, so a status other than 0 is reported here and
  // not left to each caller.
  std::string Publicar(const std::vector<std::string>& args) {
    prueba::Salida s = prueba::Ejecutar(PUBLICAR_PROGRAMA, "", {"PATH=/usr/bin:/bin"}, args, true);
    EXPECT_EQ(s.status, 0) << s.out;
    return s.out;
  }
  std::string Ruta(const std::string& nombre) const { return (claves.path() / nombre).string(); }

  prueba::Salida Run(const std::string& PublicKey) {
    Configurar(PublicKey);
    // HOME is the program folder, so anything the updater wrote to its home would also show in the
    // snapshots of that folder.
    return prueba::Ejecutar(prog.path() / "Updater", "n\n", {"PATH=/usr/bin:/bin", "HOME=" + prog.path().string()});
  }

  // Separate from Run so that a test can put the configuration in place before its snapshot.
  // Otherwise the ini that Run writes would itself count as a change.
  void Configurar(const std::string& PublicKey) {
    EscribirUpdaterIni("WebSite=www.valdoria.example\r\nPublicKey=" + PublicKey + "\r\n");
  }

  // A manifest of the served list made with key file `k`, as publicar would not make it.
  void FirmarComo(const std::string& k, int64_t caduca, std::vector<PaqueteFirmado> paquetes) {
    // The digest is taken from the list as served at the moment of the call, so the list always
    // matches its signature, and only the expiry or the packages passed in can be at fault.
    Escribir(www.path() / "updater.txt.sig", FirmarManifiesto(LeerClavePrivada(Ruta(k)),
                                                                  platform::Sha256Of(Leer(www.path() / "updater.txt")),
                                                                  caduca, paquetes));
  }

  // The site has to be the one Configurar writes, since the updater's message is compared with
  // this text.
  static std::string Jugador(const std::string& detalle) {
    return TextoParaElJugador(detalle, "www.valdoria.example");
  }

  // Apart from the served folder, so that nginx never offers the private keys.
  platform::TempFolder claves;
  std::string clave1, clave2;
};

TEST_F(UpdaterFirmadoTest, ASignedReleaseInstallsWithEitherOfTwoKeys) {
  prueba::Salida s = Run(clave1);
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_THAT(s.out, HasSubstr("El juego fue actualizado correctamente"));
  // The version line is rewritten with a space after the equals sign; the rest of the file, CRLF
  // endings included, must be unchanged.
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), "[INIT]\r\nversion= 4\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
  EXPECT_THAT(Leer(prog.path() / "Mapas/Mapas.VDR"), HasSubstr("MAPA"));

  // Key rotation: the new key signs while both are accepted.
  Escribir(prog.path() / "Configs.ini", kConfigs);
  Publicar({"firmar", Ruta("k2"), www.path().string()});
  // The signing key is second in the setting, after a comma and a space, so the updater must split
  // and trim the value and not stop at the first key.
  s = Run(clave1 + ", " + clave2);
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), "[INIT]\r\nversion= 4\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
}

TEST_F(UpdaterFirmadoTest, EveryBrokenPromiseStopsTheRunAndChangesNothing) {
  const std::string url = "http://" + nginx.Host() + "/paquetes/4/7.map";
  const std::string listaFirmada = Leer(www.path() / "updater.txt"), firma = Leer(www.path() / "updater.txt.sig");
  // Runs before each case, so that every case differs from the good release in one respect only.
  // Removing paquetes/5 undoes the case that publishes another version.
  const std::function<void()> restaurar = [&] {
    Escribir(www.path() / "updater.txt", listaFirmada);
    Escribir(www.path() / "updater.txt.sig", firma);
    Escribir(www.path() / "paquetes/4/7.map", "MAPA");
    std::filesystem::remove_all(www.path() / "paquetes/5");
  };
  // Each breakage is paired with its exact message. MAPB keeps the 4 signed bytes, so only the
  // digest can reveal it, while MAPAS is one byte too long and is caught by size. Changing the
  // list's first digit from 4 to 5 leaves the URL alone but alters the list's digest.
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { Escribir(www.path() / "paquetes/4/7.map", "MAPB"); },
       Jugador("no se pudieron descargar las actualizaciones: " + url +
               " (no coincide con su firma: su SHA-256 es otro)")},
      {[&] { Escribir(www.path() / "paquetes/4/7.map", "MAPAS"); },
       Jugador("no se pudieron descargar las actualizaciones: " + url +
               " (no coincide con su firma: tiene más de 4 bytes)")},
      {[&] { Escribir(www.path() / "updater.txt", "5" + listaFirmada.substr(1)); },
       Jugador("la lista de actualizaciones fue modificada después de firmarse")},
      {[&] { FirmarComo("k1", AhoraUtc() - 60, {{platform::Sha256Of("MAPA"), 4, url}}); },
       [] {
         std::string t = Jugador("la firma de la lista de actualizaciones caducó el ");
         // The expected text is cut just before the date, which varies from run to run, so the
         // comparison covers only the fixed part.
         t.pop_back();  // the date follows
         return t;
       }()},
      {[&] { Publicar({"firmar", Ruta("k2"), www.path().string()}); },
       Jugador("la lista de actualizaciones no está firmada por ninguna de las claves que acepta este juego")},
      {[&] { std::filesystem::remove(www.path() / "updater.txt.sig"); },
       Jugador("no se pudo descargar la firma de la lista, http://" + nginx.Host() +
               "/updater.txt.sig (el servidor respondió con el estado HTTP 404)")},
      {[&] {
         Escribir(Ruta("LEEME.txt"), "hola");
         Publicar({"nueva", www.path().string(), "5", "http://" + nginx.Host(), Ruta("LEEME.txt")});
         // Signs the new list with a valid expiry but names only the old package. The signature
         // and the list digest both hold, which leaves the missing entry as the one reason to
         // stop.
         FirmarComo("k1", AhoraUtc() + 3600, {{platform::Sha256Of("MAPA"), 4, url}});
       },
       Jugador("la actualización http://" + nginx.Host() +
               "/paquetes/5/LEEME.txt no figura en la firma de la lista de actualizaciones")},
  };
  Configurar(clave1);
  // Taken once, after the configuration is written; no case may change the folder, so the same
  // picture serves for all of them.
  const auto antes = prueba::FotoDeCarpeta(prog.path());
  for (const auto& [romper, mensaje] : casos) {
    restaurar();
    romper();
    prueba::Salida s = Run(clave1);
    EXPECT_EQ(s.status, 1) << mensaje;
    EXPECT_THAT(s.out, HasSubstr("Valdoria - Brisvel\n" + mensaje));
    // A matching message alone would not show that the updater stopped in time; this shows that it
    // never reached the install step.
    EXPECT_THAT(s.out, Not(HasSubstr("Instalando")));
    EXPECT_EQ(prueba::FotoDeCarpeta(prog.path()), antes) << mensaje;
  }
}

TEST(PublicacionesTest, EveryPlayerEndsWithTheSameInstallationAcrossReleasesAndAKeyChange) {
  // The scenario is given two callbacks, one that lays the program into a player's folder and one
  // that runs it there, so it is not tied to this build of the updater.
  prueba::EscenarioPublicaciones escenario(
      [](const std::filesystem::path& prog) { prueba::InstalarPrograma(UPDATER_PROGRAMA, prog); },
      [](const std::filesystem::path& prog) {
        return prueba::Ejecutar(prog / "Updater", "n\n", {"PATH=/usr/bin:/bin", "HOME=" + prog.string()});
      });
  escenario.Ejecutar();
}

// The crypto of signed releases lives in a module beside the program: an unsigned run needs none.
TEST_F(UpdaterFirmadoTest, WithoutPublicKeyAnUnsignedListStillWorks) {
  std::filesystem::remove(www.path() / "updater.txt.sig");
  std::filesystem::remove(prog.path() / "UpdaterCrypto.so");
  prueba::Salida s = Run("");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(Leer(prog.path() / "Configs.ini"), "[INIT]\r\nversion= 4\r\n\r\n[SONIDO]\r\nMusica=1\r\n");
}

// A signed release is never taken unchecked: without the module the run stops, saying why.
TEST_F(UpdaterFirmadoTest, WithoutTheCryptoModuleASignedReleaseStopsTheRun) {
  std::filesystem::remove(prog.path() / "UpdaterCrypto.so");
  Configurar(clave1);
  // Taken after the module is removed, so its absence belongs to the starting state and not to the
  // changes looked for.
  const auto antes = prueba::FotoDeCarpeta(prog.path());
  prueba::Salida s = Run(clave1);
  EXPECT_EQ(s.status, 1) << s.out;
  // The expected text stops at the parenthesis because the loader's own reason follows, and its
  // wording depends on the system.
  EXPECT_THAT(s.out, HasSubstr("Valdoria - Brisvel\nNo se pueden comprobar las firmas de las actualizaciones: no se "
                               "pudo cargar UpdaterCrypto.so ("));
  EXPECT_EQ(prueba::FotoDeCarpeta(prog.path()), antes);
}

}  // namespace
}  // namespace updater::release
