#include "updater/Packages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/TempFolder.h"
#include "platform/TestHttpServer.h"
#include "updater/ErrorActualizacion.h"

namespace updater {
namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Descargas : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "tmp");
    http.server.Get(R"(/p/([^/]+))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content("contenido de " + q.matches[1].str(), "application/octet-stream");
    });
    http.server.Get("/moved/12.BMP", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/p/12.BMP"); });
    http.server.Get("/missing/x.zip", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    http.Start();
  }

  void Add(const std::string& path) {
    int n = ++run.CantidadActualizaciones;
    run.Actualizaciones(n).URL = http.Url(path);
    run.Actualizaciones(n).Archivo = path.substr(path.rfind('/') + 1);
  }

  platform::TempFolder dir;
  platform::TestHttpServer http;
  EstadoActualizacion run;
  RecordingStatusDisplay estado;
};

TEST_F(Descargas, EveryPackageIsDownloadedWithItsStatusText) {
  Add("/p/3.zip");
  Add("/moved/12.BMP");
  Add("/p/..\\x.BMP");  // not a plain file name: passed over, its status still shown
  Add("/p/7.MAP");
  DescargarActualizaciones(run, dir.path(), {}, estado);
  EXPECT_EQ(estado.captions, (std::vector<std::string>{
                                 "Descargando 1 de 4 actualizaciones", "Descargando 2 de 4 actualizaciones",
                                 "Descargando 3 de 4 actualizaciones", "Descargando 4 de 4 actualizaciones"}));
  EXPECT_EQ(Names(dir.path() / "tmp"), (std::vector<std::string>{"12.BMP", "3.zip", "7.MAP"}));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"tmp"}));
}

TEST_F(Descargas, AFailedDownloadStopsTheRunNamingThePackage) {
  Add("/p/1.zip");
  Add("/missing/x.zip");
  Add("/p/2.zip");
  try {
    DescargarActualizaciones(run, dir.path(), {}, estado);
    FAIL() << "no failure";
  } catch (const ErrorActualizacion& e) {
    EXPECT_EQ(std::string(e.what()),
              "No se pudieron descargar las actualizaciones: " + http.Url("/missing/x.zip") +
                  " (el servidor respondió con el estado HTTP 404). No se instaló nada; se volverá a "
                  "intentar en el próximo inicio.");
  }
  EXPECT_EQ(estado.captions.size(), 3u);  // every package was still tried
  EXPECT_EQ(Names(dir.path() / "tmp"), (std::vector<std::string>{"1.zip", "2.zip"}));
}

TEST(EsNombrePlano, OnlyPlainNamesAreUsedInPaths) {
  for (const char* plano : {"12.BMP", "readme.txt", "a b.zip", "...", ""}) EXPECT_TRUE(EsNombrePlano(plano)) << plano;
  for (const char* no : {"..\\x.BMP", "a/b", "C:x.zip", ".", ".."}) EXPECT_FALSE(EsNombrePlano(no)) << no;
}

}  // namespace
}  // namespace updater
