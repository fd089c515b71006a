// Extraction time and peak memory of Descomprimir against the bsdtar program on the same zip in
// the same run, process against process: our side is the `descomprimir` program of the build
// (Descomprimir and nothing else), bsdtar's is `bsdtar -x -f ZIP -C FOLDER`. Both are timed from
// start to exit and their peak resident memory comes from wait4. Repetitions of all cases run
// interleaved at random; the dirty pages of the file system are written back before each run.
//
// Cases: into an empty folder, and over an installation that already holds every file (each tool
// over its own earlier result); large files, 10,000 and 50,000 files of 4 KiB, and 10,000 files
// into a folder 64 levels deep (the cost must not depend on where the installation is). The
// 10,000 files once more on tmpfs (/dev/shm), where a rename over a file starts no write-back:
// set against the same case on the disk, that is the price of replacing every file atomically.
// DescomprimirVolcado is the extraction followed by the one flush of the file system that the
// update run makes before it records the version: its ratio to Descomprimir is that flush's cost.
// DescomprimirMemoria: the peak with 100, 10,000, 50,000 and 200,000 files of 64 bytes, each
// against the peak with 100: what the extraction keeps per file.
#include <stdlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRatios.h"
#include "bench/BenchZip.h"
#include "platform/os/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Package {
  Package(std::string l, int f, size_t size, int r, int d = 0)
      : label(std::move(l)), files(f), file_size(size), repetitions(r), depth(d) {}
  std::string label;
  int files;
  size_t file_size;
  int repetitions;
  int depth;  // folders above the installation
  bool tmpfs = false;
  fs::path zip;
};

void MakePackage(const fs::path& folder, Package& p) {
  p.zip = folder / (p.label + ".zip");
  bench::MakeZip(p.zip, p.files, p.file_size,
                 [](int i) { return "Graficos/Sub" + std::to_string(i % 16) + "/" + std::to_string(i) + ".bmp"; });
}

// Ours, ours followed by the flush that makes the installed files durable, bsdtar.
enum class Caso { Ours, OursDurable, Bsdtar };

std::vector<std::string> Command(Caso caso, const fs::path& zip, const fs::path& folder) {
  if (caso == Caso::Bsdtar) return {"bsdtar", "-x", "-f", zip.string(), "-C", folder.string()};
  static const fs::path ours = bench::BuiltProgram("platform/zip/platform_unzip_bench", "bench/descomprimir");
  if (caso == Caso::OursDurable) return {ours.string(), "--volcar", zip.string(), folder.string()};
  return {ours.string(), zip.string(), folder.string()};
}

// Each case's installation lives for the whole run, so that "over existing files" replaces what
// the same tool extracted before.
fs::path Installation(const std::string& key, int depth, bool tmpfs) {
  static std::map<std::string, std::unique_ptr<TempFolder>> folders;
  static std::map<std::string, std::unique_ptr<bench::ShmFolder>> shm_folders;
  fs::path folder;
  if (tmpfs) {
    auto& scratch = shm_folders[key];
    if (!scratch) scratch = std::make_unique<bench::ShmFolder>();
    folder = scratch->path;
  } else {
    auto& scratch = folders[key];
    if (!scratch) scratch = std::make_unique<TempFolder>();
    folder = scratch->path();
  }
  for (int i = 0; i < depth; ++i) folder /= "nivel" + std::to_string(i);
  fs::create_directories(folder / "Valdoria");
  return folder / "Valdoria";
}

void Run(benchmark::State& state, const std::string& key, const Package& p, Caso caso, bool over_existing,
         bool own_peak = false) {
  const fs::path folder = Installation(key, p.depth, p.tmpfs);
  if (over_existing && fs::is_empty(folder)) bench::RunProcess(Command(caso, p.zip, folder));
  for (auto _ : state) {
    if (!over_existing) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    bench::Settle(folder);
    bench::ProcessOptions options;
    options.own_peak = own_peak;
    const bench::ProcessRun run = bench::RunProcess(Command(caso, p.zip, folder), options);
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = run.peak_mib;
  }
  state.counters["files"] = p.files;
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  using namespace platform;
  TempFolder packages;
  std::vector<std::unique_ptr<Package>> list;
  list.push_back(std::make_unique<Package>("8x32MiB", 8, 32u << 20, 5));
  list.push_back(std::make_unique<Package>("10000x4KiB", 10000, 4u << 10, 7));
  list.push_back(std::make_unique<Package>("50000x4KiB", 50000, 4u << 10, 3));
  list.push_back(std::make_unique<Package>("10000x4KiB_64_niveles", 10000, 4u << 10, 7, 64));
  if (fs::is_directory("/dev/shm")) {
    list.push_back(std::make_unique<Package>("10000x4KiB_tmpfs", 10000, 4u << 10, 7));
    list.back()->tmpfs = true;
  }
  for (auto& p : list) {
    const fs::path same = packages.path() / "10000x4KiB.zip";
    if ((p->depth > 0 || p->tmpfs) && fs::exists(same)) {
      p->zip = same;
    } else {
      MakePackage(packages.path(), *p);
    }
    for (const bool over : {false, true}) {
      const std::string suffix = p->label + (over ? "/sobre_existentes" : "/carpeta_vacia");
      const std::pair<const char*, Caso> casos[] = {
          {"Descomprimir/", Caso::Ours}, {"DescomprimirVolcado/", Caso::OursDurable}, {"bsdtar/", Caso::Bsdtar}};
      for (const auto& [prefix, caso] : casos) {
        const Package* package = p.get();
        const std::string name = prefix + suffix;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [name, package, caso = caso, over](benchmark::State& s) {
                                       Run(s, name, *package, caso, over);
                                     })
            ->Iterations(1)
            ->Repetitions(p->repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  // Peak memory against the file count: the same tiny files, from 100 of them to 200,000.
  const std::pair<const char*, int> counts[] = {{"DescomprimirMemoria/100_archivos", 100},
                                                {"DescomprimirMemoria/10000_archivos", 10000},
                                                {"DescomprimirMemoria/50000_archivos", 50000},
                                                {"DescomprimirMemoria/200000_archivos", 200000}};
  for (const auto& [name, files] : counts) {
    list.push_back(std::make_unique<Package>(std::string("memoria_") + std::to_string(files), files, 64, 1));
    MakePackage(packages.path(), *list.back());
    const Package* package = list.back().get();
    benchmark::RegisterBenchmark(name, [key = std::string(name), package](benchmark::State& s) {
      Run(s, key, *package, Caso::Ours, false, true);
    })
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return bench::RunInterleaved(argc, argv, [](const bench::RatioReporter& r) {
    const std::string few = "DescomprimirMemoria/100_archivos";
    for (const char* files : {"10000", "50000"}) {
      bench::RecordGoal(std::string("zip extraction's peak at ") + files + " files - at 100 files",
                        r.Growth("DescomprimirMemoria/" + std::string(files) + "_archivos", few), bench::Limit::kNone,
                        0, " MiB");
    }
    bench::RecordGoal("zip extraction's peak at 200,000 files - at 100 files",
                      r.Growth("DescomprimirMemoria/200000_archivos", few), bench::Limit::kAtMost, 8, " MiB");
    r.PrintRatios("Descomprimir", "bsdtar");
    // What durable installed files cost: the extraction with its flush over the extraction alone.
    r.PrintRatios("DescomprimirVolcado", "Descomprimir");
  });
}
