#include "platform/ModDownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/TempFolder.h"
#include "platform/TestHttpServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Binary, so that the bytes compare unchanged. A missing file reads as an empty string, not as an
// error.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted, because a directory is listed in no fixed order. Hidden names are included, so a
// forgotten partial file or record makes a comparison fail.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DescargarArchivoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = http.server;
    s.Get("/12.BMP", [this](const httplib::Request& q, httplib::Response& r) {
      cache_control = q.get_header_value("Cache-Control");
      pragma = q.get_header_value("Pragma");
      r.set_content(std::string("BM\0\xff", 4) + std::string(100000, 'p'), "image/bmp");
    });
    s.Get("/moved.BMP", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/12.BMP"); });
    s.Get("/missing.zip", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    s.Get("/cut.zip", [](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(100000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        return sink.write(std::string(5000, 'z').data(), 5000);
      });
    });
    s.Get("/stall.zip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/zip", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("PK", 2);
        for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(10ms);
        return false;
      });
    });
    http.Start();
  }
  void TearDown() override {
    released = true;
    http.Stop();
  }

  TempFolder dir;
  TestHttpServer http;
  std::atomic<bool> released{false};
  std::string cache_control, pragma;
};

TEST_F(DescargarArchivoTest, DownloadsTheNewestVersionIntoTheFile) {
  // Differs from the target only in case, so it is deleted before the download starts; the
  // "12.BMP" below is replaced by the final rename instead.
  std::ofstream(dir.path() / "12.bmp") << "stale copy of another case";
  std::ofstream(dir.path() / "12.BMP") << "old";
  std::string error;
  ASSERT_TRUE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "12.BMP", {}, &error)) << error;
  EXPECT_EQ(Read(dir.path() / "12.BMP"), std::string("BM\0\xff", 4) + std::string(100000, 'p'));
  EXPECT_EQ(cache_control, "no-cache");
  EXPECT_EQ(pragma, "no-cache");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"12.BMP"});

  // The file is named by the path given, not by the URL or the address it redirects to.
  ASSERT_TRUE(DescargarArchivo(http.Url("/moved.BMP"), dir.path() / "7.BMP", {}, &error)) << error;
  EXPECT_EQ(Read(dir.path() / "7.BMP").size(), 100004u);
}

TEST_F(DescargarArchivoTest, TheObserverSeesEveryByteOnceAtItsOffset) {
  std::string seen;
  std::string error;
  ASSERT_TRUE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "12.BMP", {}, &error,
                               [&seen](uint64_t at, std::string_view piece) {
                                 // Each piece must start where the last one ended, which rules out
                                 // gaps, repeats and a wrong order.
                                 EXPECT_EQ(at, seen.size());
                                 seen.append(piece);
                               }))
      << error;
  EXPECT_EQ(seen, Read(dir.path() / "12.BMP"));

  // What the observer throws ends the download like any failure: no file.
  EXPECT_FALSE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "7.BMP", {}, &error,
                                [](uint64_t, std::string_view) { throw TransferError("demasiado largo"); }));
  EXPECT_EQ(error, "demasiado largo");
  // Only the first download's file is there: a refusal by the observer discards the partial file
  // of 7.BMP.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"12.BMP"});
}

TEST_F(DescargarArchivoTest, AFailedDownloadLeavesNoFile) {
  const std::pair<std::string, const char*> cases[] = {
      {"/missing.zip", "el servidor respondió con el estado HTTP 404"},
      {"/cut.zip", "la conexión se cortó antes de recibir la respuesta completa"},
      {"/stall.zip", "el servidor dejó de enviar datos durante 1 segundos"},
  };
  for (const auto& [path, reason] : cases) {
    std::string error;
    EXPECT_FALSE(DescargarArchivo(http.Url(path), dir.path() / "p.zip", {10, 1}, &error)) << path;
    EXPECT_EQ(error, reason);
    EXPECT_TRUE(Names(dir.path()).empty()) << path;
  }
  std::string error;
  EXPECT_FALSE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "none" / "12.BMP", {}, &error));
  EXPECT_NE(error.find("no se pudo"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
