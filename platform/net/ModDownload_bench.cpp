// Download time and peak memory of DescargarArchivo against the curl program, on the same 256 MiB
// file served by nginx on 127.0.0.1, in the same run, process against process: our side is the
// `descargar` program of the build (DescargarArchivo and nothing else), curl's is `curl -sf -o`.
// Both are timed from start to exit, their peak resident memory comes from wait4, and the
// repetitions of all cases run interleaved at random. Every case runs on the disk (ext4 here) and
// on tmpfs: whole, with SHA-256 computed while the file is written (as a signed package is
// checked), and resumed from its second half (`curl -C -` against our kept partial file).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRatios.h"
#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "testing/TestPartialDownload.h"

namespace platform {
namespace {

constexpr uint64_t kSize = 256ull << 20;

struct Setup {
  TempFolder www, disk;
  bench::ShmFolder shm;
  std::unique_ptr<TestNginx> nginx;
  std::string url, etag;
  std::vector<char> block;

  Setup() : block(1 << 20) {
    // Content that no layer can shortcut: a repeating pattern of pseudo-random bytes.
    std::ofstream out(www.path() / "paquete.zip", std::ios::binary);
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (char& c : block) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x);
    }
    for (uint64_t done = 0; done < kSize; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    nginx = std::make_unique<TestNginx>(www.path());
    url = "http://" + nginx->Host() + "/paquete.zip";
    // The server's validator, which a kept partial file is recorded with.
    if (std::FILE* head = ::popen(("curl -sfI " + url).c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, head) != nullptr) {
        std::string l(line);
        if (l.rfind("ETag: ", 0) == 0 || l.rfind("etag: ", 0) == 0) etag = l.substr(6, l.find_last_not_of("\r\n") - 5);
      }
      ::pclose(head);
    }
  }

  const std::filesystem::path& Folder(bool tmpfs) const { return tmpfs ? shm.path : disk.path(); }

  // The first half of the file at `path`.
  void WriteHalf(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t done = 0; done < kSize / 2; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

enum class Caso { Ours, Curl, OursSha256, OursResumed, CurlResumed };

void BM_Download(benchmark::State& state, Caso caso, bool tmpfs) {
  Setup& s = Shared();
  static const std::filesystem::path ours = bench::BuiltProgram("platform/net/platform_http_bench", "bench/descargar");
  const bool curl = caso == Caso::Curl || caso == Caso::CurlResumed;
  const std::filesystem::path out = s.Folder(tmpfs) / (curl ? "curl.zip" : "ours.zip");
  std::vector<std::string> argv = {ours.string(), s.url, out.string()};
  if (caso == Caso::Curl) argv = {"curl", "-sf", "-o", out.string(), s.url};
  if (caso == Caso::CurlResumed) argv = {"curl", "-sf", "-C", "-", "-o", out.string(), s.url};
  if (caso == Caso::OursSha256) argv = {ours.string(), "--sha256", s.url, out.string()};
  const std::filesystem::path part = s.Folder(tmpfs) / ".ours.zip.part";
  const std::filesystem::path record = s.Folder(tmpfs) / ".ours.zip.part-info";
  if (caso == Caso::OursResumed && s.etag.empty()) {
    state.SkipWithError("the server gave no validator to resume with");
    return;
  }
  for (auto _ : state) {
    std::filesystem::remove(out);
    if (caso == Caso::CurlResumed) s.WriteHalf(out);
    if (caso == Caso::OursResumed) {
      // The partial file and record a download cut at its half leaves (the record's stable form).
      s.WriteHalf(part);
      std::ofstream(record, std::ios::binary | std::ios::trunc) << test::PartialRecordText(s.url, s.etag, kSize / 2);
    }
    bench::Settle(s.Folder(tmpfs));
    const bench::ProcessRun run = bench::RunProcess(argv);
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = run.peak_mib;
    if (std::filesystem::file_size(out) != kSize) {
      state.SkipWithError("the download did not give the whole file");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  using namespace platform;
  const std::pair<const char*, Caso> casos[] = {{"DescargarArchivo", Caso::Ours},
                                                {"curl", Caso::Curl},
                                                {"DescargarArchivoSha256", Caso::OursSha256},
                                                {"DescargarArchivo_reanudada", Caso::OursResumed},
                                                {"curl_reanudada", Caso::CurlResumed}};
  for (const bool tmpfs : {false, true}) {
    for (const auto& [name, caso] : casos) {
      const std::string full = std::string(name) + (tmpfs ? "/tmpfs_256MiB" : "/disco_256MiB");
      benchmark::RegisterBenchmark(full.c_str(), [caso = caso, tmpfs](benchmark::State& s) { BM_Download(s, caso, tmpfs); })
          ->Iterations(1)
          ->Repetitions(7)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return bench::RunInterleaved(argc, argv, [](const bench::RatioReporter& r) {
    r.PrintRatios("DescargarArchivo", "curl");
    r.PrintRatios("DescargarArchivoSha256", "curl");
    // What the hash costs the download, apart from the transfer and the file system.
    r.PrintRatios("DescargarArchivoSha256", "DescargarArchivo");
    r.PrintRatios("DescargarArchivo_reanudada", "curl_reanudada");
    for (const char* medio : {"disco", "tmpfs"}) {
      const std::string caso = std::string("/") + medio + "_256MiB";
      const std::string donde = std::string(" on ") + (std::string(medio) == "disco" ? "the disk" : "tmpfs");
      bench::RecordGoal("download / curl" + donde, r.Ratio("DescargarArchivo" + caso, "curl" + caso),
                        bench::Limit::kAtMost, 1.0);
      bench::RecordGoal("signed download / curl" + donde, r.Ratio("DescargarArchivoSha256" + caso, "curl" + caso),
                        bench::Limit::kAtMost, 1.0);
      bench::RecordGoal("resumed download / curl -C -" + donde,
                        r.Ratio("DescargarArchivo_reanudada" + caso, "curl_reanudada" + caso), bench::Limit::kAtMost,
                        1.0);
    }
  });
}
