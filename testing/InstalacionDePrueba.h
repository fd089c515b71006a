// The fixture of the end-to-end tests of the built programs: a program folder of the test's own
// with the game's settings, an empty TMP/ and a map archive, and a real nginx on 127.0.0.1 that
// serves the folder www. `Base` is the fixture it builds on (::testing::Test, or one that first
// checks what the tests need).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"
#include "testing/TestNginx.h"
#include "testing/UpdaterProcess.h"

namespace updater::prueba {

template <class Base = ::testing::Test>
class InstalacionDePrueba : public Base {
 protected:
  InstalacionDePrueba() : nginx(www.path()) {}

  // Lays `programa` into the program folder as `nombre` (with its modules), with Configs.ini
  // holding `configs`, an empty TMP/ and a map archive of one empty entry.
  void Instalar(const std::filesystem::path& programa, const std::string& nombre, const std::string& configs) {
    InstalarPrograma(programa, prog.path(), nombre);
    Escribir(prog.path() / "Configs.ini", configs);
    std::filesystem::create_directory(prog.path() / "TMP");
    Escribir(prog.path() / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
  }

  // Updater.ini naming this test's nginx as the host, then the lines `resto` ("Name=value\r\n").
  void EscribirUpdaterIni(const std::string& resto) {
    Escribir(prog.path() / "Updater.ini", "[Updater]\r\nHost=" + nginx.Host() + "\r\n" + resto);
  }

  void Publicar(const std::string& path, const std::string& bytes) { Escribir(www.path() / path, bytes); }
  std::string Url(const std::string& path) const { return "http://" + nginx.Host() + "/" + path; }

  platform::TempFolder prog, www;
  platform::TestNginx nginx;
};

}  // namespace updater::prueba
