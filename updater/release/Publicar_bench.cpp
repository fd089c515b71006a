// The cost of signed releases against hashing the same bytes with the sha256sum program, in the
// same run, repetitions interleaved at random:
// - Publicar: `publicar nueva` of 1,000 packages of 1 MiB (1 GiB) followed by `publicar firmar`,
//   as processes, against `sha256sum` of the 1,000 packages.
// - ComprobarManifiesto: the updater's check of a signed manifest of 10,000 packages (read,
//   signature, list digest), in process, against `sha256sum` of the manifest and the list, and
//   against the SHA-256 of the same bytes in process (Sha256Of).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRatios.h"
#include "platform/os/TempFolder.h"
#include "updater/release/ComprobacionFirma.h"
#include "updater/release/FechaUtc.h"
#include "updater/release/Manifiesto.h"

namespace updater::release {
namespace {

namespace fs = std::filesystem;
namespace bench = platform::bench;

// The path is looked up on the first call and kept in a function-local static, so later calls,
// including those inside benchmark loops, reuse it.
const fs::path& Publicar() {
  static const fs::path p = bench::BuiltProgram("updater/release/publicar_bench", "updater/release/publicar");
  return p;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a process started on the next line sees all the bytes.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The inputs that the benchmarks share, built once before anything is timed and then only read.
// The packages and the key file serve the process runs; the manifest, the list and public_key
// serve the in-process check.
struct Release {
  platform::TempFolder folder;
  std::vector<std::string> packages;
  fs::path key;
  std::string manifest, list;
  fs::path manifest_file, list_file;

  Release() {
    key = folder.path() / "clave";
    bench::RunProcess({Publicar().string(), "claves", key.string()});
    std::string block(1 << 20, '\0');
    for (int i = 0; i < 1000; ++i) {
      // One byte changes in every 4,096, so 256 writes vary a whole 1 MiB block. As j is a
      // multiple of 4,096, the low byte comes from i alone: package 3 carries the value 3 at
      // offsets 0, 4096, 8192 and so on.
      for (size_t j = 0; j < block.size(); j += 4096) block[j] = static_cast<char>(i + j);
      packages.push_back((folder.path() / ("p" + std::to_string(i) + ".bin")).string());
      Write(packages.back(), block);
    }
    // The 10,000-entry list and its manifest, as publicar would sign them.
    std::vector<PaqueteFirmado> signed_packages;
    // Ten entries share each version: i = 0 to 9 give version 2, and i = 9999 gives 999 + 2 =
    // 1001.
    for (int i = 0; i < 10000; ++i) {
      const std::string url = "http://juego.example/paquetes/" + std::to_string(i / 10 + 2) + "/p" + std::to_string(i) + ".bin";
      list += std::to_string(i / 10 + 2) + "#" + url + "#";
      // No such package exists on disk. The digest of the URL and a made-up size fill the entry,
      // which is enough because the check timed in Comprobar is given only the manifest and the
      // list.
      signed_packages.push_back({platform::Sha256Of(url), 1000000u + static_cast<uint64_t>(i), url});
    }
    // This pair is made in process and is unrelated to the key file above, which only the `firmar`
    // process uses.
    const platform::Ed25519KeyPair pair = platform::GenerateEd25519();
    public_key = pair.publicKey;
    // The digest must be taken after the loop, over the finished list. The expiry lies 86,400
    // seconds, one day, ahead, so the manifest is still valid when the benchmark gets to it.
    manifest = FirmarManifiesto(pair.privateKey, platform::Sha256Of(list), AhoraUtc() + 86400, signed_packages);
    manifest_file = folder.path() / "updater.txt.sig";
    list_file = folder.path() / "updater.txt";
    // The in-process benchmarks read the strings; these copies on disk are for sha256sum, which
    // needs files.
    Write(manifest_file, manifest);
    Write(list_file, list);
  }

  platform::Ed25519PublicKey public_key{};
};

// Each iteration gets a release folder of its own, since `nueva` refuses a version that is not
// greater than the last one listed and version 1 would fail the second time. Creating the folder
// and building the arguments stay outside the reported time.
void PublicarNuevaFirmar(benchmark::State& state, const Release& r) {
  for (auto _ : state) {
    const platform::TempFolder www;
    std::vector<std::string> nueva = {Publicar().string(), "nueva", www.path().string(), "1", "http://juego.example"};
    nueva.insert(nueva.end(), r.packages.begin(), r.packages.end());
    bench::Settle(www.path());
    const double seconds = bench::RunProcess(nueva).seconds +
                           bench::RunProcess({Publicar().string(), "firmar", r.key.string(), www.path().string()}).seconds;
    state.SetIterationTime(seconds);
  }
}

// All the files go to a single process, so the cost of starting it is paid once per iteration and
// not once per file.
void Sha256sum(benchmark::State& state, const std::vector<std::string>& files) {
  std::vector<std::string> argv = {"sha256sum"};
  argv.insert(argv.end(), files.begin(), files.end());
  for (auto _ : state) state.SetIterationTime(bench::RunProcess(argv).seconds);
}

void Comprobar(benchmark::State& state, const Release& r) {
  const std::vector<platform::Ed25519PublicKey> keys = {r.public_key};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // DoNotOptimize keeps the compiler from dropping a call whose result nobody uses.
    benchmark::DoNotOptimize(ComprobarManifiesto(r.manifest, r.list, keys, AhoraUtc()));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The floor for Comprobar: the same bytes hashed, with no signature to verify, no manifest to
// parse and no process to start.
void Sha256InProcess(benchmark::State& state, const Release& r) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(platform::Sha256Of(r.manifest));
    benchmark::DoNotOptimize(platform::Sha256Of(r.list));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

}  // namespace
}  // namespace updater::release

int main(int argc, char** argv) {
  using namespace updater::release;
  // The lambdas below hold this object by reference and run inside RunInterleaved, so it has to
  // live until that call returns.
  const Release release;
  // One iteration per repetition makes each repetition a single sample. UseManualTime is what
  // makes the values given to SetIterationTime count, in place of the library's own clock.
  auto add = [](const std::string& name, int repetitions, auto run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  // The part before the slash is the name PrintRatios is given below; the part after it is the
  // workload. sha256sum is registered under both workloads, once for each command it is compared
  // with. The 1 GiB runs get 7 repetitions and the short ones 31.
  add("Publicar/1000_paquetes_1GiB", 7, [&](benchmark::State& s) { PublicarNuevaFirmar(s, release); });
  add("sha256sum/1000_paquetes_1GiB", 7, [&](benchmark::State& s) { Sha256sum(s, release.packages); });
  add("ComprobarManifiesto/10000_paquetes", 31, [&](benchmark::State& s) { Comprobar(s, release); });
  add("sha256sum/10000_paquetes", 31, [&](benchmark::State& s) {
    Sha256sum(s, {release.manifest_file.string(), release.list_file.string()});
  });
  add("Sha256Of/10000_paquetes", 31, [&](benchmark::State& s) { Sha256InProcess(s, release); });
  return platform::bench::RunInterleaved(argc, argv, [&](const platform::bench::RatioReporter& r) {
    std::printf("\nmanifest of 10,000 packages: %zu bytes, list %zu bytes\n", release.manifest.size(), release.list.size());
    r.PrintRatios("Publicar", "sha256sum");
    r.PrintRatios("ComprobarManifiesto", "sha256sum");
    r.PrintRatios("ComprobarManifiesto", "Sha256Of");
  });
}
