// For the end-to-end tests of both builds: a game's releases over its life, made with the built
// publicar in a folder that a real nginx serves (a resource and a zip name published again, a key
// change), and a table of players who start the updater after different releases. Every player
// must end with the same installation, with no error on the way; then a release signed by the
// retired key alone must be refused by all of them.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "testing/TestZip.h"
#include "testing/UpdaterProcess.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/release/ClavePrivada.h"
#include "updater/release/FechaUtc.h"
#include "testing/FotoDeCarpeta.h"
#include "updater/release/Manifiesto.h"

namespace updater::prueba {

class EscenarioPublicaciones {
 public:
  // `instalar` copies the updater (and what its build needs) into a new program folder;
  // `actualizar` starts it there in terminal mode, answering No to starting the game.
  EscenarioPublicaciones(std::function<void(const std::filesystem::path&)> instalar,
                         std::function<Salida(const std::filesystem::path&)> actualizar)
      : nginx_(www_.path()), instalar_(std::move(instalar)), actualizar_(std::move(actualizar)) {}

  void Ejecutar() {
    struct Jugador {
      const char* nombre;
      std::set<int> arranca;  // the releases after which the player starts the updater
    };
    const Jugador jugadores[] = {
        {"at every release", {4, 5, 6, 7}},
        {"skips the key change's release", {4, 5, 7}},
        {"from the first release to the last", {4, 7}},
        {"only at the last release", {7}},
    };
    const std::string k1 = Publicar({"claves", Clave("k1")}).substr(0, 44);
    std::map<std::string, std::filesystem::path> carpetas;
    for (const Jugador& j : jugadores) carpetas[j.nombre] = NuevaInstalacion(k1);

    for (int version = 4; version <= 7; ++version) {
      Lanzar(version);
      for (const Jugador& j : jugadores) {
        if (j.arranca.count(version) == 0) continue;
        const Salida s = actualizar_(carpetas[j.nombre]);
        EXPECT_EQ(s.status, 0) << j.nombre << " after " << version << ":\n" << s.out;
        EXPECT_THAT(s.out, ::testing::HasSubstr("El juego fue actualizado correctamente")) << j.nombre;
        for (const char* error : {"Se ha producido un error", "Detalle:", "No se pudo"}) {
          EXPECT_THAT(s.out, ::testing::Not(::testing::HasSubstr(error))) << j.nombre << " after " << version;
        }
      }
    }

    // The same installation whichever releases a player skipped: the chain's last key alone trusted.
    const std::filesystem::path& referencia = carpetas[jugadores[0].nombre];
    EXPECT_EQ(Leer(referencia / "Updater.ini"), Ini(k2_));
    EXPECT_EQ(Leer(referencia / "Configs.ini"), "[INIT]\r\nversion= 7\r\n");
    EXPECT_EQ(Leer(referencia / "a.txt"), "dos");
    EXPECT_EQ(Leer(referencia / "solo4.txt"), "4");
    EXPECT_EQ(Leer(referencia / "c.txt"), "c");
    EXPECT_THAT(Leer(referencia / "Mapas/Mapas.VDR"), ::testing::HasSubstr("MAPA-7"));
    EXPECT_TRUE(std::filesystem::is_empty(referencia / "TMP"));
    for (const Jugador& j : jugadores) {
      EXPECT_EQ(FotoDeCarpeta(carpetas[j.nombre]), FotoDeCarpeta(referencia)) << j.nombre;
    }

    // Whoever holds the retired key signs a release with it: nobody who followed the chain takes it.
    Escribir(Ruta("8/7.map"), "MALO");
    Publicar({"nueva", www_.path().string(), "8", Url(), Ruta("8/7.map")});
    const std::string lista = Leer(www_.path() / "updater.txt");
    const std::vector<release::PaqueteFirmado> paquetes = {
        {platform::Sha256Of("MALO"), 4, Url() + "/paquetes/8/7.map"}};
    Escribir(www_.path() / "updater.txt.sig",
             release::FirmarManifiesto(release::LeerClavePrivada(Clave("k1")), platform::Sha256Of(lista),
                                       release::AhoraUtc() + 86400, paquetes));
    for (const Jugador& j : jugadores) {
      const auto antes = FotoDeCarpeta(carpetas[j.nombre]);
      const Salida s = actualizar_(carpetas[j.nombre]);
      EXPECT_EQ(s.status, 1) << j.nombre;
      EXPECT_THAT(s.out, ::testing::HasSubstr(
                             "No se pudo comprobar que la actualización publicada sea auténtica, así que no se instaló "
                             "nada y el juego sigue como estaba. Inténtelo de nuevo más tarde; si el problema continúa, "
                             "consulte la página oficial en www.valdoria.example . Detalle: la lista de actualizaciones "
                             "no está firmada por ninguna de las claves que acepta este juego."))
          << j.nombre;
      EXPECT_EQ(FotoDeCarpeta(carpetas[j.nombre]), antes) << j.nombre;
    }
  }

 private:
  // Publishes release `version` as the operator would.
  void Lanzar(int version) {
    const std::string www = www_.path().string(), v = std::to_string(version);
    using platform::testzip::WriteZip;
    if (version == 4) {
      Escribir(Ruta("4/7.map"), "MAPA-4");
      WriteZip(Ruta("4/extras.zip"), {{"a.txt", 'f', "uno"}, {"solo4.txt", 'f', "4"}});
      Publicar({"nueva", www, v, Url(), Ruta("4/7.map"), Ruta("4/extras.zip")});
    } else if (version == 5) {
      // The same resource again, its name in other letters' case, and the same zip name again.
      Escribir(Ruta("5/7.MAP"), "MAPA-5");
      WriteZip(Ruta("5/extras.zip"), {{"a.txt", 'f', "dos"}});
      Publicar({"nueva", www, v, Url(), Ruta("5/7.MAP"), Ruta("5/extras.zip")});
    } else if (version == 6) {
      // The key change: the first release signed by the new key carries the chain.
      k2_ = Publicar({"rotar", Clave("k1"), Clave("k2"), www}).substr(0, 44);
      WriteZip(Ruta("6/extras.zip"), {{"c.txt", 'f', "c"}});
      Publicar({"nueva", www, v, Url(), Ruta("6/extras.zip")});
    } else {
      Escribir(Ruta("7/7.map"), "MAPA-7");
      Publicar({"nueva", www, v, Url(), Ruta("7/7.map")});
    }
    Publicar({"firmar", Clave(version >= 6 ? "k2" : "k1"), www});
  }

  std::filesystem::path NuevaInstalacion(const std::string& publica) {
    carpetas_.emplace_back();
    const std::filesystem::path prog = carpetas_.back().path();
    instalar_(prog);
    Escribir(prog / "Configs.ini", "[INIT]\r\nversion=3\r\n");
    Escribir(prog / "Updater.ini", Ini(publica));
    std::filesystem::create_directory(prog / "TMP");
    Escribir(prog / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
    return prog;
  }

  // Keys and bytes around PublicKey that the updater's rewrite must keep.
  std::string Ini(const std::string& publica) const {
    return "; ajustes del actualizador\r\n[Updater]\r\nHost=" + nginx_.Host() +
           "\r\nWebSite=www.valdoria.example\r\nPublicKey=" + publica + "\r\nStallTimeout=10\r\n";
  }

  std::string Publicar(const std::vector<std::string>& args) {
    const Salida s = prueba::Ejecutar(PUBLICAR_PROGRAMA, "", {"PATH=/usr/bin:/bin"}, args, true);
    EXPECT_EQ(s.status, 0) << s.out;
    return s.out;
  }
  std::string Clave(const std::string& nombre) const { return (operador_.path() / nombre).string(); }
  std::string Ruta(const std::string& nombre) const {
    std::filesystem::create_directories((operador_.path() / nombre).parent_path());
    return (operador_.path() / nombre).string();
  }
  std::string Url() const { return "http://" + nginx_.Host(); }

  platform::TempFolder www_, operador_;
  platform::TestNginx nginx_;
  std::function<void(const std::filesystem::path&)> instalar_;
  std::function<Salida(const std::filesystem::path&)> actualizar_;
  std::list<platform::TempFolder> carpetas_;
  std::string k2_;
};

}  // namespace updater::prueba
