// The failover of a release day for the end-to-end tests of both builds: the list's host is down,
// the first mirror answers every request with 503 and Retry-After: 1, the second serves the web
// root. The installation's mirror order is set so that the busy one comes first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "testing/UpdaterProcess.h"
#include "testing/ArchivoDePrueba.h"

namespace updater::prueba {

// How often `what` occurs in `text`.
inline int Veces(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class EspejosDePrueba {
 public:
  explicit EspejosDePrueba(const std::filesystem::path& www)
      : muerto(cerrado.Host()),
        ocupado(www, "access_log " + (logs.path() / "ocupado.log").string() +
                         "; location / { add_header Retry-After 1 always; return 503; }"),
        sano(www, "access_log " + (logs.path() / "sano.log").string() + ";"),
        www_(www) {}

  // Updater.ini and the mirror order of the installation in `prog` (which has its TMP folder),
  // and a list of one package, 7.map, on the list's host.
  void Preparar(const std::filesystem::path& prog) const {
    Escribir(www_ / "updater.txt", "4#" + Url("p/7.map"));
    Escribir(www_ / "p/7.map", "MAPA");
    Escribir(prog / "Updater.ini", "[Updater]\r\nHost=" + muerto + "\r\nMirrors=" + sano.Host() + ", " + ocupado.Host() +
                                       "\r\nBusyTimeout=3\r\nWebSite=www.valdoria.example\r\n");
    Escribir(prog / "TMP" / ".espejos", "valdoria-espejos 1\n" + ocupado.Host() + "\n" + sano.Host() + "\n");
  }

  // The same installation with the busy mirror alone, and a BusyTimeout shorter than its
  // Retry-After: the run stops at once and says that the server was busy and what it asked for.
  void ComprobarOcupado(const std::filesystem::path& prog, const std::function<Salida()>& ejecutar) const {
    Escribir(prog / "Updater.ini",
             "[Updater]\r\nHost=" + muerto + "\r\nMirrors=" + ocupado.Host() + "\r\nBusyTimeout=1\r\n");
    const Salida s = ejecutar();
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.out.find("Valdoria - Brisvel\nNo se pudo obtener la lista de actualizaciones de " + Url("updater.txt") +
                         ": ningún servidor la atendió (" + muerto + ": no se pudo conectar con el servidor; " +
                         ocupado.Host() + ": el servidor está ocupado (respondió 1 vez con el estado HTTP 503 en 0 "
                         "segundos de espera; pidió esperar 1 segundo)).\n"),
              std::string::npos)
        << s.out;
  }

  // An address of the list's host, as the list names its packages.
  std::string Url(const std::string& path) const { return "http://" + muerto + "/" + path; }

  // The run in `prog` installed 7.map and ended as usual, answered No; the busy mirror was asked
  // for the list again after its Retry-After (within BusyTimeout), then left; the healthy one
  // served the list and the package, once each.
  void Comprobar(const std::string& salida, const std::filesystem::path& prog) const {
    EXPECT_EQ(salida,
              "Buscando actualizaciones\nDescargando actualizaciones\nDescargando 1 de 1 actualizaciones\n"
              "Instalando actualizaciones\nEl juego fue actualizado correctamente\n"
              "Valdoria - Brisvel\nLa descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?\n(S/N) \n");
    EXPECT_EQ(Leer(prog / "Mapas/Mapas.VDR"),
              BytesCabecera(7, 11) + "MAPA" +
                  BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 4}}));
    const std::string busy = Leer(logs.path() / "ocupado.log"), healthy = Leer(logs.path() / "sano.log");
    EXPECT_GE(Veces(busy, "\"GET /updater.txt HTTP/1.1\" 503 "), 2) << busy;
    EXPECT_EQ(busy.find("/p/7.map"), std::string::npos) << busy;
    EXPECT_EQ(Veces(healthy, "\"GET /updater.txt HTTP/1.1\" 200 "), 1) << healthy;
    EXPECT_EQ(Veces(healthy, "\"GET /p/7.map HTTP/1.1\" 200 "), 1) << healthy;
  }

  platform::TempFolder logs;
  platform::ClosedPort cerrado;  // the list's host, down
  std::string muerto;
  platform::TestNginx ocupado, sano;

 private:
  std::filesystem::path www_;
};

}  // namespace updater::prueba
