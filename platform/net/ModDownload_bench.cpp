// Download time and peak memory of DescargarArchivo against the curl program, on the same 256 MiB
// file served by nginx on 127.0.0.1, in the same run, process against process: our side is the
// `descargar` program of the build (DescargarArchivo and nothing else), curl's is `curl -sf -o`.
// Both are timed from start to exit, their peak resident memory comes from wait4, and the
// repetitions of both run interleaved at random. A third case hashes the file with SHA-256 while it
// is written, as a signed package is checked, against the plain download.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRatios.h"
#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"

namespace platform {
namespace {

constexpr uint64_t kSize = 256ull << 20;

struct Setup {
  TempFolder www, tmp;
  std::unique_ptr<TestNginx> nginx;
  std::string url;

  Setup() {
    // Content that no layer can shortcut: a repeating pattern of pseudo-random bytes.
    std::ofstream out(www.path() / "paquete.zip", std::ios::binary);
    std::vector<char> block(1 << 20);
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (char& c : block) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x);
    }
    for (uint64_t done = 0; done < kSize; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    nginx = std::make_unique<TestNginx>(www.path());
    url = "http://" + nginx->Host() + "/paquete.zip";
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

enum class Caso { Ours, Curl, OursSha256 };

void BM_Download(benchmark::State& state, Caso caso) {
  Setup& s = Shared();
  static const std::filesystem::path ours = bench::BuiltProgram("platform/net/platform_http_bench", "bench/descargar");
  const std::string out = (s.tmp.path() / (caso == Caso::Curl ? "curl.zip" : "ours.zip")).string();
  std::vector<std::string> argv = {ours.string(), s.url, out};
  if (caso == Caso::Curl) argv = {"curl", "-sf", "-o", out, s.url};
  if (caso == Caso::OursSha256) argv = {ours.string(), "--sha256", s.url, out};
  for (auto _ : state) {
    std::filesystem::remove(out);
    bench::Settle(s.tmp.path());
    const bench::ProcessRun run = bench::RunProcess(argv);
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = run.peak_mib;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  using namespace platform;
  const std::pair<const char*, Caso> casos[] = {
      {"DescargarArchivo/256MiB", Caso::Ours}, {"curl/256MiB", Caso::Curl}, {"DescargarArchivoSha256/256MiB", Caso::OursSha256}};
  for (const auto& [name, caso] : casos) {
    benchmark::RegisterBenchmark(name, [caso = caso](benchmark::State& s) { BM_Download(s, caso); })
        ->Iterations(1)
        ->Repetitions(9)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return bench::RunInterleaved(argc, argv, [](const bench::RatioReporter& r) {
    r.PrintRatios("DescargarArchivo", "curl");
    r.PrintRatios("DescargarArchivoSha256", "DescargarArchivo");
  });
}
