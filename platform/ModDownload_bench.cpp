// Download throughput and peak memory of DescargarArchivo against the curl program, on the same
// 256 MiB file served by nginx on 127.0.0.1, in the same run; and of DescargarArchivo with the
// SHA-256 of a signed package computed as the bytes are written, against the plain download. Each download runs in a child
// process of its own, so that both are timed the same way and the peak resident memory of each
// (from wait4) is that one download's.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Crypto.h"
#include "platform/ModDownload.h"
#include "platform/TempFolder.h"
#include "platform/TestNginx.h"

extern char** environ;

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

struct Run {
  double seconds;
  long max_rss_kib;
};

Run Wait(pid_t pid, std::chrono::steady_clock::time_point start) {
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("download failed");
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss};
}

Run Ours(const Setup& s) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) _exit(DescargarArchivo(s.url, s.tmp.path() / "ours.zip", {}) ? 0 : 1);
  return Wait(pid, start);
}

Run OursHashed(const Setup& s) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    Sha256 hash;
    const bool ok = DescargarArchivo(s.url, s.tmp.path() / "hashed.zip", {}, nullptr,
                                     [&hash](std::string_view piece) { hash.Update(piece); });
    benchmark::DoNotOptimize(hash.Final());
    _exit(ok ? 0 : 1);
  }
  return Wait(pid, start);
}

Run Curl(const Setup& s) {
  std::string out = (s.tmp.path() / "curl.zip").string();
  std::string url = s.url;
  char* argv[] = {const_cast<char*>("/usr/bin/curl"), const_cast<char*>("-sf"), const_cast<char*>("-o"), out.data(),
                  url.data(), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) throw std::runtime_error("no curl");
  return Wait(pid, start);
}

template <Run (*F)(const Setup&)>
void BM_Download(benchmark::State& state) {
  Setup& s = Shared();
  long rss = 0;
  for (auto _ : state) {
    Run r = F(s);
    state.SetIterationTime(r.seconds);
    rss = std::max(rss, r.max_rss_kib);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  state.counters["peak_rss_MiB"] = static_cast<double>(rss) / 1024.0;
}

BENCHMARK(BM_Download<Ours>)->Name("DescargarArchivo_256MiB")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download<OursHashed>)->Name("DescargarArchivo_sha256_256MiB")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download<Curl>)->Name("curl_256MiB")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();
