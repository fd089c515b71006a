// POSIX only: a FIFO under a file's name.
#include <gtest/gtest.h>

#include "platform/os/FileAccess.h"
#include "platform/os/TempFolder.h"
#include "testing/TestFifo.h"

namespace platform {
namespace {

// Opening a FIFO for reading normally waits for a writer, so a plain open could hang here instead
// of failing.
TEST(RealFileAccess, AFifoIsRefusedInEveryModeWithoutWaiting) {
  TempFolder dir;
  const auto path = dir.path() / "Graficos.VDR-journal";
  TestFifo fifo(path);
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kReadWriteCreate, OpenMode::kCreateTruncate}) {
    try {
      RealFileAccess().Open(path, mode);
      // This failure is not fatal, so the remaining modes are still tried.
      ADD_FAILURE() << "opened a FIFO";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "no se pudo abrir el archivo " + path.string() +
                                           ": es una tubería (FIFO), no un archivo normal");
    }
  }
  // Checked once after the loop, so it covers the four opens together.
  EXPECT_FALSE(fifo.blocked());
}

}  // namespace
}  // namespace platform
