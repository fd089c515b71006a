/*
 * Checks how Updater.ini turns into settings. Each test makes its own temporary program folder,
 * puts a text file, a FIFO or nothing in it, and calls LeerUpdaterSettings on that folder. An
 * unusable value must quietly give the default, while an Updater.ini that is no regular file must
 * throw.
 */
#include "updater/UpdaterSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "platform/os/TempFolder.h"
#include "testing/TestFifo.h"
#include "updater/ErrorActualizacion.h"

namespace updater {
namespace {

TEST(UpdaterSettings, DefaultsWithoutTheFile) {
  platform::TempFolder dir;
  UpdaterSettings s = LeerUpdaterSettings(dir.path());
  EXPECT_EQ(s.Host, UPDATER_DEFAULT_HOST);
  EXPECT_EQ(s.WebSite, UPDATER_DEFAULT_WEBSITE);
  EXPECT_EQ(s.Timeouts.ConnectTimeout, UPDATER_DEFAULT_CONNECT_TIMEOUT);
  EXPECT_EQ(s.Timeouts.StallTimeout, UPDATER_DEFAULT_STALL_TIMEOUT);
  // Written as literals, so changing one of these compiled defaults fails here; the macros above
  // would follow the change.
  EXPECT_EQ(s.Timeouts.ListTimeout, 60);
  EXPECT_EQ(s.Timeouts.MinSpeed, 1024);
  EXPECT_EQ(s.Timeouts.MinSpeedTime, 30);
  EXPECT_EQ(s.Timeouts.BusyTimeout, 60);
  EXPECT_TRUE(s.Mirrors.empty());
  EXPECT_FALSE(s.Progreso);
  EXPECT_EQ(UrlListaActualizaciones(s), "http://" UPDATER_DEFAULT_HOST "/updater.txt");
}

TEST(UpdaterSettings, ReadsEveryKeyAndRefusesUnusableTimeouts) {
  platform::TempFolder dir;
  // The file and section names differ in case from those the reader asks for, and must still be
  // found. The temporary stream closes at the end of the statement, so the text is on disk before
  // the read.
  std::ofstream(dir.path() / "updater.INI")
      << "[updater]\r\nHost = 127.0.0.1:8080\r\nWebSite=www.example.org\r\nConnectTimeout=3\r\n"
         "StallTimeout=0\r\nListTimeout=20\r\nMinSpeed=512\r\nMinSpeedTime=3601\r\nBusyTimeout=5\r\n"
         "Mirrors= b.example:81 ,, c.example\t,\r\n";
  UpdaterSettings s = LeerUpdaterSettings(dir.path());
  EXPECT_EQ(UrlListaActualizaciones(s), "http://127.0.0.1:8080/updater.txt");
  EXPECT_EQ(s.WebSite, "www.example.org");
  EXPECT_EQ(s.Timeouts.ConnectTimeout, 3);
  EXPECT_EQ(s.Timeouts.StallTimeout, UPDATER_DEFAULT_STALL_TIMEOUT);  // 0 would mean waiting forever
  EXPECT_EQ(s.Timeouts.ListTimeout, 20);
  EXPECT_EQ(s.Timeouts.MinSpeed, 512);
  EXPECT_EQ(s.Timeouts.MinSpeedTime, UPDATER_DEFAULT_MIN_SPEED_TIME);
  EXPECT_EQ(s.Timeouts.BusyTimeout, 5);
  EXPECT_EQ(s.Mirrors, (std::vector<std::string>{"b.example:81", "c.example"}));
  for (const char* busy : {"0", "3601", "x"}) {
    std::ofstream(dir.path() / "updater.INI") << "[Updater]\r\nBusyTimeout=" << busy << "\r\n";
    EXPECT_EQ(LeerUpdaterSettings(dir.path()).Timeouts.BusyTimeout, UPDATER_DEFAULT_BUSY_TIMEOUT) << busy;
  }
  // 104857601 is one above kMaximaMinSpeed; "1k" parses as 1 but leaves the k unread, which Whole
  // also refuses.
  for (const char* speed : {"0", "-5", "104857601", "1k"}) {
    std::ofstream(dir.path() / "updater.INI") << "[Updater]\r\nMinSpeed=" << speed << "\r\n";
    EXPECT_EQ(LeerUpdaterSettings(dir.path()).Timeouts.MinSpeed, UPDATER_DEFAULT_MIN_SPEED) << speed;
  }
  // Only 1 asks for the live progress; any other value keeps the window as stored.
  for (auto [value, live] : {std::pair{"1", true}, {"0", false}, {"2", false}, {"si", false}, {"", false}}) {
    std::ofstream(dir.path() / "updater.INI") << "[Updater]\r\nProgreso=" << value << "\r\n";
    EXPECT_EQ(LeerUpdaterSettings(dir.path()).Progreso, live) << value;
  }
}

TEST(UpdaterSettings, AFileThatIsNoRegularFileIsAFailureNotAWait) {
  platform::TempFolder dir;
  // An ordinary open of a FIFO for reading waits until a writer comes, which would hang the
  // updater at its start.
  platform::TestFifo fifo(dir.path() / "Updater.ini");
  EXPECT_THROW(LeerUpdaterSettings(dir.path()), ErrorActualizacion);
  EXPECT_FALSE(fifo.blocked());
}

}  // namespace
}  // namespace updater
