// Extraction throughput and peak memory of Descomprimir against the bsdtar program on the same
// zip in the same run: into an empty folder, and over an installation that already holds every
// file. Peak memory is the resident high-water mark of this process while it extracts (reset
// before each benchmark) and of the bsdtar process.
//
// Over existing files on ext4, each rename over a file starts that file's write-back at once (the
// file system's guard against empty files after a crash), inside our process; bsdtar unlinks and
// recreates instead and leaves the write-back to the kernel after it has exited. That cost is
// the price of the atomic replacement and shows most with many small files.
//
// "Descomprimir+syncfs" is the extraction followed by the one flush of the file system that the
// update run makes before it records the version: its time over "Descomprimir" is the price of
// installed files that outlast a power cut.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/ModUnZip.h"
#include "platform/TempFolder.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Package {
  std::string label;
  int files;
  size_t file_size;
  fs::path zip;
  uint64_t bytes = 0;
};

// Content about as compressible as the game's pictures and maps (about 2:1), made without
// holding more than one block of it in memory.
void MakePackage(const fs::path& folder, Package& p) {
  p.zip = folder / (p.label + ".zip");
  archive* w = archive_write_new();
  archive_write_set_format_zip(w);
  archive_write_set_options(w, "zip:compression-level=1");
  if (archive_write_open_filename(w, p.zip.c_str()) != ARCHIVE_OK) throw std::runtime_error("zip");
  std::vector<char> block(1 << 20);
  uint64_t x = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < p.files; ++i) {
    archive_entry* e = archive_entry_new();
    const std::string name = "Graficos/Sub" + std::to_string(i % 16) + "/" + std::to_string(i) + ".bmp";
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(p.file_size));
    archive_write_header(w, e);
    for (size_t left = p.file_size; left > 0;) {
      const size_t n = std::min(left, block.size());
      for (size_t j = 0; j < n; ++j) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        block[j] = static_cast<char>(x & 0x0f);
      }
      archive_write_data(w, block.data(), n);
      left -= n;
    }
    archive_entry_free(e);
    p.bytes += p.file_size;
  }
  archive_write_close(w);
  archive_write_free(w);
}

// The resident high-water mark of this process, in MiB, and its reset.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Runs bsdtar; returns its peak resident memory in MiB.
double Bsdtar(const fs::path& zip, const fs::path& folder) {
  const std::string z = zip.string(), f = folder.string();
  std::vector<char*> argv = {const_cast<char*>("bsdtar"), const_cast<char*>("-x"),
                             const_cast<char*>("-f"),     const_cast<char*>(z.c_str()),
                             const_cast<char*>("-C"),     const_cast<char*>(f.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "bsdtar", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("bsdtar cannot be started");
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("bsdtar failed");
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Ours(const fs::path& zip, const fs::path& folder) {
  const ResultadoDescomprimir r = Descomprimir(zip, folder);
  if (!r) throw std::runtime_error(r.descripcion);
}

void Run(benchmark::State& state, const Package& p, bool baseline, bool over_existing, bool durable) {
  TempFolder scratch;
  const fs::path folder = scratch.path() / "Valdoria";
  fs::create_directory(folder);
  if (over_existing) Ours(p.zip, folder);
  double peak = 0;
  ResetPeak();
  for (auto _ : state) {
    if (!over_existing) {
      state.PauseTiming();
      fs::remove_all(folder);
      fs::create_directory(folder);
      state.ResumeTiming();
    }
    if (baseline) {
      peak = std::max(peak, Bsdtar(p.zip, folder));
    } else {
      Ours(p.zip, folder);
      if (durable) RealFileAccess().SyncFileSystem(folder);
    }
  }
  if (!baseline) peak = PeakMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["peak_MiB"] = peak;
  state.counters["zip_MiB"] = static_cast<double>(fs::file_size(p.zip)) / (1 << 20);
}

// Prints, after the usual table, each baseline's time over ours: the throughput ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The median of the repetitions.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const auto& [name, ours] : times_) {
      if (name.rfind("Descomprimir/", 0) != 0) continue;
      const auto base = times_.find("bsdtar/" + name.substr(13));
      if (base == times_.end() || ours <= 0) continue;
      std::printf("throughput ratio against bsdtar %-40s %.2f\n", name.substr(13).c_str(),
                  base->second / ours);
      const auto durable = times_.find("Descomprimir+syncfs/" + name.substr(13));
      if (durable != times_.end()) {
        std::printf("time with the flush over without  %-40s %.2f\n", name.substr(13).c_str(),
                    durable->second / ours);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  using namespace platform;
  // Repetitions of the forms interleaved, so that a busy moment of the machine hits all alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TempFolder packages;
  std::vector<std::unique_ptr<Package>> list;
  list.push_back(std::make_unique<Package>(Package{"grandes", 8, 32u << 20, {}}));
  list.push_back(std::make_unique<Package>(Package{"pequenos", 8192, 16u << 10, {}}));
  for (auto& p : list) {
    MakePackage(packages.path(), *p);
    for (const bool over : {false, true}) {
      const std::string suffix = p->label + (over ? "/sobre_existentes" : "/carpeta_vacia");
      const Package* package = p.get();
      for (const char* kind : {"Descomprimir/", "Descomprimir+syncfs/", "bsdtar/"}) {
        const bool baseline = kind[0] == 'b', durable = std::string(kind).find("syncfs") != std::string::npos;
        benchmark::RegisterBenchmark((kind + suffix).c_str(),
                                     [package, baseline, over, durable](benchmark::State& s) {
                                       Run(s, *package, baseline, over, durable);
                                     })
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
