#include "platform/net/ModDownload.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <sstream>

#include "testing/FaultyFileAccess.h"
#include "platform/os/TempFolder.h"
#include "testing/TestHttpServer.h"
#include "testing/TestNginx.h"
#include "testing/TestPartialDownload.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    // 50 bytes a second: never silent for a second, far below any sound minimum speed.
    s.Get("/trickle.zip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 2 && !released; ++i) std::this_thread::sleep_for(10ms);
        return !released && sink.write("P", 1);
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
  std::ofstream(dir.path() / "12.bmp") << "stale copy of another case";
  std::ofstream(dir.path() / "12.BMP") << "old";
  std::string error;
  ASSERT_TRUE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "12.BMP", {}, &error)) << error;
  EXPECT_EQ(Read(dir.path() / "12.BMP"), std::string("BM\0\xff", 4) + std::string(100000, 'p'));
  EXPECT_EQ(cache_control, "no-cache");
  EXPECT_EQ(pragma, "no-cache");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"12.BMP"});

  ASSERT_TRUE(DescargarArchivo(http.Url("/moved.BMP"), dir.path() / "7.BMP", {}, &error)) << error;
  EXPECT_EQ(Read(dir.path() / "7.BMP").size(), 100004u);
}

TEST_F(DescargarArchivoTest, TheObserverSeesEveryByteOnceAtItsOffset) {
  std::string seen;
  std::string error;
  ASSERT_TRUE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "12.BMP", {}, &error,
                               [&seen](uint64_t at, std::string_view piece) {
                                 EXPECT_EQ(at, seen.size());
                                 seen.append(piece);
                               }))
      << error;
  EXPECT_EQ(seen, Read(dir.path() / "12.BMP"));

  // What the observer throws ends the download like any failure: no file.
  EXPECT_FALSE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "7.BMP", {}, &error,
                                [](uint64_t, std::string_view) { throw TransferError("demasiado largo"); }));
  EXPECT_EQ(error, "demasiado largo");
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
    EXPECT_FALSE(DescargarArchivo(http.Url(path), dir.path() / "p.zip", {10, 1}, {3, 10ms}, &error)) << path;
    EXPECT_EQ(error, reason);
    EXPECT_TRUE(Names(dir.path()).empty()) << path;
  }
  std::string error;
  EXPECT_FALSE(DescargarArchivo(http.Url("/trickle.zip"), dir.path() / "p.zip", {10, 1, 60, 1024, 2}, &error));
  EXPECT_EQ(error, "el servidor envía demasiado despacio: menos de 1 KiB/s durante 2 segundos");
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_FALSE(DescargarArchivo(http.Url("/12.BMP"), dir.path() / "none" / "12.BMP", {}, &error));
  EXPECT_NE(error.find("no se pudo"), std::string::npos) << error;
}

// A server of one package on a plain socket (the test server library would apply ranges of its
// own): it may cut its answers short, honours ranges guarded by If-Range (or not), and records
// what it was asked.
class Reanudar : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    server = std::thread([this] {
      for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) {
        Answer(fd);
        ::close(fd);
      }
    });
  }
  void TearDown() override {
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    server.join();
  }

  static std::string HeaderOf(const std::string& request, const std::string& name) {
    const size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const size_t from = at + 4 + name.size();
    return request.substr(from, request.find("\r\n", from) - from);
  }

  void Answer(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string range = HeaderOf(request, "Range");
    asked.push_back(range + "|" + HeaderOf(request, "If-Range"));
    size_t from = 0;
    if (ranges && range.rfind("bytes=", 0) == 0 && HeaderOf(request, "If-Range") == etag) {
      from = std::stoul(range.substr(6));
    }
    std::string head;
    if (from >= content.size() && from > 0) {
      head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n";
    } else if (from > 0) {
      const size_t said = from + range_shift;  // the start the answer claims
      head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(said) + "-" +
             std::to_string(content.size() - 1) + "/" + std::to_string(content.size()) + "\r\n";
    } else {
      head = "HTTP/1.1 200 OK\r\n";
    }
    const std::string body = from < content.size() ? content.substr(from) : "";
    if (!head.starts_with("HTTP/1.1 416")) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (!etag.empty()) head += "ETag: " + etag + "\r\n";
    head += "Connection: close\r\n\r\n";
    const size_t cut = cuts.empty() ? body.size() : std::min(body.size(), cuts.front());
    if (!cuts.empty()) cuts.erase(cuts.begin());
    const std::string out = head + (head.starts_with("HTTP/1.1 416") ? "" : body.substr(0, cut));
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  bool Download(std::string* error = nullptr, int attempts = 3) {
    std::string why;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/r.BMP";
    seen.clear();
    record_seen = false;
    const auto observe = [this](uint64_t desde, std::string_view piece) {
      if (desde == 0) seen.clear();
      record_seen = record_seen || std::filesystem::exists(dir.path() / ".r.BMP.part-info");
      EXPECT_EQ(desde, seen.size());
      seen.append(piece);
    };
    archivos.Arm(FaultyFileAccess::Fault::kNone, 0);
    const bool ok = DescargarArchivo(archivos, url, dir.path() / "r.BMP", {}, {attempts, 10ms}, &why, observe, &joined);
    if (error != nullptr) *error = why;
    return ok;
  }

  // The partial file's opens, cuts and removals of the last Download().
  size_t Truncations() const {
    return static_cast<size_t>(std::count_if(archivos.trace().begin(), archivos.trace().end(),
                                             [](const std::string& t) { return t.starts_with("truncate "); }));
  }

  TempFolder dir;
  FaultyFileAccess archivos;
  int listener = -1;
  int port = 0;
  std::thread server;
  std::mutex mutex;
  std::string content = std::string(200000, 'x');
  std::string etag = "\"v1\"";
  bool ranges = true;
  size_t range_shift = 0;  // a 206 claims to start this many bytes after the asked-for one
  std::vector<size_t> cuts;  // where the next answers drop the connection
  std::vector<std::string> asked;  // "Range|If-Range" of every request
  std::string seen;  // the file as the download's observer saw it
  bool record_seen = false;  // whether the observer ever found the partial file's record
  bool joined = false;  // what the last Download() said of its bytes: a kept part and a partial answer
};

// The real files, counting the bytes read from them.
class CountingReads final : public FileAccess {
 public:
  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode) override {
    class Counted final : public File {
     public:
      Counted(std::unique_ptr<File> base, uint64_t& read) : File(base->path()), base_(std::move(base)), read_(read) {}
      size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
        const size_t n = base_->ReadAt(offset, out);
        read_ += n;
        return n;
      }
      void WriteAt(uint64_t offset, std::span<const std::byte> data) override { base_->WriteAt(offset, data); }
      uint64_t Size() override { return base_->Size(); }
      void Truncate(uint64_t size) override { base_->Truncate(size); }
      void Sync() override { base_->Sync(); }

     private:
      std::unique_ptr<File> base_;
      uint64_t& read_;
    };
    return std::make_unique<Counted>(RealFileAccess().Open(path, mode), read);
  }
  bool Exists(const std::filesystem::path& path) override { return RealFileAccess().Exists(path); }
  void Remove(const std::filesystem::path& path) override { RealFileAccess().Remove(path); }
  void SyncFolder(const std::filesystem::path& folder) override { RealFileAccess().SyncFolder(folder); }
  void SyncFileSystem(const std::filesystem::path& folder) override { RealFileAccess().SyncFileSystem(folder); }
  uint64_t read = 0;
};

TEST_F(Reanudar, TheKeptPartIsReadBackOnlyForAnObserver) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/r.BMP";
  for (const bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "with an observer" : "without one");
    cuts = {70000};
    ASSERT_FALSE(Download(nullptr, 1));
    CountingReads files;
    std::string seen_again;
    ByteObserver observer;
    if (observed) observer = [&](uint64_t, std::string_view piece) { seen_again.append(piece); };
    ASSERT_TRUE(DescargarArchivo(files, url, dir.path() / "r.BMP", {}, {1, 10ms}, nullptr, observer));
    EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
    EXPECT_EQ(files.read, observed ? 70000u : 0u);
    EXPECT_EQ(seen_again.size(), observed ? content.size() : 0u);
    std::filesystem::remove(dir.path() / "r.BMP");
  }
}

TEST_F(Reanudar, AWholeDownloadNeitherCutsNorRecordsItsFile) {
  ASSERT_TRUE(Download());
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  // A record is written by the first checkpoint or a cut, never for a download just begun.
  EXPECT_FALSE(record_seen);
  EXPECT_EQ(Truncations(), 0u);
  EXPECT_FALSE(joined);
}

TEST_F(Reanudar, ADroppedConnectionContinuesWhereItStopped) {
  cuts = {50000, 70000};  // within each answer
  ASSERT_TRUE(Download());
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_TRUE(seen == content);
  // Each retry asked for the bytes after those it had, bound to the server's validator.
  EXPECT_EQ(asked, (std::vector<std::string>{"|", "bytes=50000-|\"v1\"", "bytes=120000-|\"v1\""}));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"r.BMP"});
  EXPECT_EQ(Truncations(), 0u);  // a new file is written, never cut first
  EXPECT_TRUE(joined);
  // Said of a failure too: the bytes seen joined two answers before the last cut.
  cuts = {50000, 70000};
  ASSERT_FALSE(Download(nullptr, 2));
  EXPECT_TRUE(joined);
}

TEST_F(Reanudar, ThePartialFileOutlivesTheRunAndIsResumedByTheNext) {
  cuts = {70000};
  std::string error;
  ASSERT_FALSE(Download(&error, 1));
  EXPECT_EQ(error, "la conexión se cortó antes de recibir la respuesta completa");
  EXPECT_FALSE(joined);
  // Kept under the updater's own names, with what it needs to resume.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".r.BMP.part", ".r.BMP.part-info"}));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / ".r.BMP.part"), 70000u);
  LimpiarDescargasInterrumpidas(dir.path());  // the next run's start keeps it
  EXPECT_EQ(Names(dir.path()).size(), 2u);

  ASSERT_TRUE(Download());
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_TRUE(seen == content);  // the kept part read back once, then the rest as it came
  EXPECT_EQ(asked.back(), "bytes=70000-|\"v1\"");
  EXPECT_TRUE(joined);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"r.BMP"});
}

TEST_F(Reanudar, AChangedFileOrAServerWithoutRangesStartsFromZero) {
  for (const char* change : {"new etag", "no ranges", "no validator", "shrunk", "wrong range start"}) {
    SCOPED_TRACE(change);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    etag = "\"v1\"";
    ranges = true;
    range_shift = 0;
    cuts = {60000};
    ASSERT_FALSE(Download(nullptr, 1));
    const std::string before = content;
    if (std::string(change) == "new etag") {
      etag = "\"v2\"";
      std::reverse(content.begin(), content.end());
    } else if (std::string(change) == "no ranges") {
      ranges = false;
    } else if (std::string(change) == "no validator") {
      etag.clear();
    } else if (std::string(change) == "shrunk") {
      content.resize(50000);  // the same validator, a range past the end: 416, then the whole
    } else {
      range_shift = 1000;  // a 206 of other bytes than those asked for: refused, then the whole
    }
    asked.clear();
    ASSERT_TRUE(Download());
    EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);  // whole, never old bytes and new ones mixed
    EXPECT_TRUE(seen == content);
    EXPECT_FALSE(joined);
    EXPECT_EQ(Truncations(), 0u);  // started again in a new file, not in the old one cut to zero
    std::vector<std::string> expected{"bytes=60000-|\"v1\""};
    if (std::string(change) == "shrunk" || std::string(change) == "wrong range start") expected.push_back("|");
    EXPECT_EQ(asked, expected);
    content = before;
  }
}

TEST_F(Reanudar, AServerThatStopsHonouringRangesMidRunStartsTheObserverAgain) {
  cuts = {50000};
  ranges = false;  // the retry gets the whole file with 200
  ASSERT_TRUE(Download());
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_TRUE(seen == content);
  EXPECT_FALSE(joined);
  EXPECT_EQ(asked, (std::vector<std::string>{"|", "bytes=50000-|\"v1\""}));
}

// The list's host is down: the package comes from the mirror, and a part it left is resumed there
// (by the next run) only while the mirror's copy has the same validator.
TEST_F(Reanudar, APartialFromAMirrorIsResumedFromItUnderTheValidatorCheck) {
  const platform::ClosedPort down;
  const std::string host = down.Host();
  const std::string url = "http://" + host + "/r.BMP";
  const auto run = [&](std::string* error) {
    Servidores servidores(host);
    servidores.PonerEspejos({"127.0.0.1:" + std::to_string(port)});
    Reintentos reintentos{1, 10ms, &servidores};
    return DescargarArchivo(url, dir.path() / "r.BMP", {}, reintentos, error);
  };
  cuts = {70000};
  std::string error;
  ASSERT_FALSE(run(&error));
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port) + ": la conexión se cortó"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::file_size(dir.path() / ".r.BMP.part"), 70000u);
  ASSERT_TRUE(run(&error)) << error;
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_EQ(asked, (std::vector<std::string>{"|", "bytes=70000-|\"v1\""}));

  // The mirror's copy changed meanwhile: it sends the whole file, which replaces the part.
  std::filesystem::remove(dir.path() / "r.BMP");
  cuts = {70000};
  ASSERT_FALSE(run(&error));
  etag = "\"v2\"";
  content[0] = 'Z';
  ASSERT_TRUE(run(&error)) << error;
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_EQ(asked.back(), "bytes=70000-|\"v1\"");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"r.BMP"});
}

// Every point where the download touches its file fails in turn, in a whole download and in one
// whose first try is cut (what arrived before the cut is written when the next try begins): the
// download then fails with a description and leaves no file under the package's name, or gives
// the whole file; the next download gives it whole either way.
TEST_F(Reanudar, AFileOperationThatFailsFailsTheDownloadOrIsOvercome) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/r.BMP";
  for (const std::vector<size_t>& cut : {std::vector<size_t>{}, std::vector<size_t>{70000}}) {
    SCOPED_TRACE(cut.empty() ? "whole" : "cut once");
    cuts = cut;
    ASSERT_TRUE(Download());
    // A copy: every download below records its own, shorter when it fails early.
    const std::vector<std::string> trace = archivos.trace();
    const size_t points = trace.size();
    ASSERT_GE(points, 2u);
    for (size_t point = 0; point < points; ++point) {
      SCOPED_TRACE(trace[point]);
      std::filesystem::remove(dir.path() / "r.BMP");
      cuts = cut;
      archivos.Arm(FaultyFileAccess::Fault::kFailOnce, point);
      std::string error;
      if (DescargarArchivo(archivos, url, dir.path() / "r.BMP", {}, {2, 10ms}, &error)) {
        EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
      } else {
        EXPECT_NE(error.find("no se pudo"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.BMP"));
      }
      cuts.clear();
      ASSERT_TRUE(Download());
      EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
    }
  }
}

TEST_F(Reanudar, WithoutAValidatorNothingIsKept) {
  etag = "W/\"weak\"";
  cuts = {50000, 80000};
  ASSERT_TRUE(Download());
  EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
  EXPECT_EQ(asked, (std::vector<std::string>{"|", "|", "|"}));
  cuts = {50000};
  ASSERT_FALSE(Download(nullptr, 1));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"r.BMP"});
}

TEST_F(Reanudar, APartialOrARecordThatIsALinkIsNeverWrittenOrReadThrough) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/r.BMP";
  const std::string record = test::PartialRecordText(url, "\"v1\"", 70000);
  const std::string victim(90000, 'o');
  const auto partial = dir.path() / ".r.BMP.part", info = dir.path() / ".r.BMP.part-info";
  for (const char* link : {"partial is a symbolic link", "partial has another name", "record is a symbolic link"}) {
    SCOPED_TRACE(link);
    TempFolder outside;
    std::ofstream(outside.path() / "victima", std::ios::binary) << victim;
    std::ofstream(outside.path() / "registro", std::ios::binary) << record;
    if (std::string(link) == "partial is a symbolic link") {
      std::filesystem::create_symlink(outside.path() / "victima", partial);
    } else if (std::string(link) == "partial has another name") {
      std::filesystem::create_hard_link(outside.path() / "victima", partial);
    } else {
      std::ofstream(partial, std::ios::binary) << std::string(70000, 'x');
    }
    if (std::string(link) == "record is a symbolic link") {
      std::filesystem::create_symlink(outside.path() / "registro", info);
    } else {
      std::ofstream(info, std::ios::binary) << record;
    }
    asked.clear();
    std::string error;
    ASSERT_TRUE(Download(&error)) << error;
    EXPECT_TRUE(Read(dir.path() / "r.BMP") == content);
    EXPECT_EQ(asked, std::vector<std::string>{"|"});  // nothing of what the link led to was resumed
    EXPECT_TRUE(Read(outside.path() / "victima") == victim);
    EXPECT_EQ(Read(outside.path() / "registro"), record);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"r.BMP"});
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "r.BMP"));
    std::filesystem::remove(dir.path() / "r.BMP");
  }
}

TEST(LimpiarDescargasInterrumpidas, RemovesWhatCannotBeResumed) {
  TempFolder dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
  };
  const auto record = [](size_t length) {
    return "valdoria-descarga-parcial 1\nurl 687474703a2f2f782f612e424d50\nvalidador \"v\"\nlargo " +
           std::to_string(length) + "\n";
  };
  write(".a.BMP.part", "12345");            // resumable: stays
  write(".a.BMP.part-info", record(5));
  write(".b.BMP.part", "12");               // shorter than its record says
  write(".b.BMP.part-info", record(5));
  write(".c.BMP.part", "123");              // no record
  write(".d.BMP.part-info", record(0));     // no partial file
  write(".e.BMP.part", "123");              // a record that is not one
  write(".e.BMP.part-info", "valdoria-descarga-parcial 1\nurl zz\n");
  write(".f.BMP.part", "123");              // stale
  write(".f.BMP.part-info", record(3));
  std::filesystem::last_write_time(dir.path() / ".f.BMP.part-info",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8));
  write(".g.zip.part-Ab12Cd", "older build");
  write("g.zip", "a finished download");
  write(".x.part", "not ours? a partial of a package named x: no record, so it goes");
  LimpiarDescargasInterrumpidas(dir.path());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".a.BMP.part", ".a.BMP.part-info", "g.zip"}));
}

}  // namespace
}  // namespace platform
