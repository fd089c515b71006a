// The flush of the installed files before the version is recorded, on both builds (the Windows one
// under Wine): a flush that fails stops the run with the installed version unchanged, and a
// working one, through the platform's own SyncFileSystem, lets the version be recorded.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testing/FaultyFileAccess.h"
#include "platform/os/TempFolder.h"
#include "testing/TestSocketServer.h"
#include "updater/UpdateRun.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using platform::TestSocketServer;
using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

constexpr const char* kConfigs = "[INIT]\r\nversion=1\r\n";

class UpdateRunSync : public ::testing::Test {
 protected:
  UpdateRunSync()
      : server([this](TestSocketServer::Connection& c) {
          const auto it = files.find(TestSocketServer::Connection::PathOf(c.ReadHead()));
          if (it == files.end()) {
            c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
          }
          c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                 "\r\nConnection: close\r\n\r\n" + it->second);
        }) {
    Escribir(dir.path() / "Configs.ini", kConfigs);
    std::filesystem::create_directory(dir.path() / "TMP");
    Escribir(dir.path() / "Mapas/Mapas.VDR", BytesCabecera(0, 7) + BytesIndice({{0, 0}}));
    files["/updater.txt"] = "2#" + server.Url("/7.MAP");
    files["/7.MAP"] = "MAPA";
  }

  int Run(platform::FileAccess& archivos, std::vector<int32_t> answers) {
    box = std::make_unique<platform::ScriptedMsgBox>(std::move(answers));
    UpdaterSettings settings;
    settings.Host = "127.0.0.1:" + std::to_string(server.port());
    settings.Timeouts = {5, 5};
    auto inet = platform::NewInet(settings.Timeouts);
    EstadoActualizacion run;
    Form_Load(run);
    return Form_Activate(run, {dir.path(), settings, *inet, estado, *box, release::AhoraUtc, nullptr, archivos});
  }

  std::map<std::string, std::string> files;  // by request path; declared before the server that reads it
  platform::TempFolder dir;
  TestSocketServer server;
  RecordingStatusDisplay estado;
  std::unique_ptr<platform::ScriptedMsgBox> box;
};

TEST_F(UpdateRunSync, AFailedFlushStopsTheRunBeforeTheVersionIsRecorded) {
  platform::FaultyFileAccess faulty;
  faulty.Arm(platform::FaultyFileAccess::Fault::kFailOnce, 0);
  EXPECT_EQ(Run(faulty, {platform::kMsgBoxOk}), 1);
  EXPECT_EQ(faulty.trace(), std::vector<std::string>{"syncfs " + dir.path().string()});
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text.rfind("No se pudieron guardar en el disco las actualizaciones instaladas: ", 0), 0u)
      << box->shown()[0].text;
  EXPECT_EQ(Leer(dir.path() / "Configs.ini"), kConfigs);

  // The same installation with the platform's own flush: the version is recorded.
  platform::FaultyFileAccess working;
  EXPECT_EQ(Run(working, {platform::kMsgBoxNo}), 0);
  EXPECT_EQ(working.trace(), std::vector<std::string>{"syncfs " + dir.path().string()});
  EXPECT_NE(Leer(dir.path() / "Configs.ini").find("version= 2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace updater
