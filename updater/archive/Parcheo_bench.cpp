// The cost of a patch grows with the package and the index, not with the archive: the same
// package is patched into a 16 MiB and a 1 GiB archive (sparse files), and the 1 GiB patch is
// set against the straightforward baseline of rewriting the whole archive with the package in.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/TempFolder.h"
#include "updater/archive/ArchivoRecursos.h"
#include "updater/archive/Parcheo.h"

namespace updater {
namespace {

constexpr int kEntradas = 1000;
constexpr size_t kPaquete = 64 << 10;

platform::FileAccess& fs = platform::RealFileAccess();  // NOLINT: the real files, for every run

// A sparse archive of about `datos` bytes: kEntradas resources over the data area, the index last.
std::filesystem::path CreaArchivo(const platform::TempFolder& dir, int64_t datos) {
  const auto ruta = dir.path() / ("A" + std::to_string(datos) + ".VDR");
  auto archivo = fs.Open(ruta, platform::OpenMode::kCreateTruncate);
  const int64_t trozo = datos / kEntradas;
  std::vector<EntradaIndice> indice(kEntradas);
  for (int k = 0; k < kEntradas; ++k) {
    indice[static_cast<size_t>(k)] = {static_cast<int32_t>(7 + k * trozo), static_cast<int32_t>(trozo)};
  }
  const int32_t posIndice = static_cast<int32_t>(7 + trozo * kEntradas);
  archivo->WriteAt(0, CodificarCabecera({kEntradas - 1, posIndice}));
  archivo->WriteAt(static_cast<uint64_t>(posIndice - 1), CodificarIndice(indice));
  archivo->Sync();
  return ruta;
}

const std::vector<std::byte> kContenido(kPaquete, std::byte{0x42});

void BM_Parche(benchmark::State& state) {
  platform::TempFolder dir;
  const auto ruta = CreaArchivo(dir, state.range(0));
  for (auto _ : state) {
    ParchearArchivo(fs, ruta, false, "500", [] { return kContenido; });
  }
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  state.counters["rss_pico_MiB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

// Baseline: a new archive written from scratch (old data, package, new index), flushed and
// renamed over the old one.
void BM_Reescritura(benchmark::State& state) {
  platform::TempFolder dir;
  const auto ruta = CreaArchivo(dir, state.range(0));
  const auto nueva = dir.path() / "nueva.VDR";
  std::vector<std::byte> trozo(1 << 20);
  for (auto _ : state) {
    ArchivoLeido leido;
    {
      auto viejo = fs.Open(ruta, platform::OpenMode::kRead);
      leido = LeerArchivo(*viejo);
      const Parche parche = PlanearParche(leido, 500, kPaquete);
      auto destino = fs.Open(nueva, platform::OpenMode::kCreateTruncate);
      for (uint64_t hecho = 0; hecho < parche.desde;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(trozo.size(), parche.desde - hecho));
        platform::ReadExactlyAt(*viejo, hecho, std::span(trozo).first(n));
        destino->WriteAt(hecho, std::span(trozo).first(n));
        hecho += n;
      }
      destino->WriteAt(0, CodificarCabecera({parche.NumArchivos, parche.PosIndice}));
      destino->WriteAt(parche.desde, kContenido);
      destino->WriteAt(parche.desde + kPaquete, CodificarIndice(parche.indice));
      destino->Sync();
    }
    std::filesystem::rename(nueva, ruta);
    fs.SyncFolder(dir.path());
  }
}

constexpr int64_t k16MiB = int64_t{16} << 20;
constexpr int64_t k1GiB = int64_t{1} << 30;

BENCHMARK(BM_Parche)->Arg(k16MiB)->Arg(k1GiB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reescritura)->Arg(k1GiB)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and remembers their real time per iteration for the ratios.
class Recolector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) tiempos[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> tiempos;
};

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  updater::Recolector recolector;
  benchmark::RunSpecifiedBenchmarks(&recolector);
  auto& t = recolector.tiempos;
  const std::string p16 = "BM_Parche/" + std::to_string(updater::k16MiB) + "/real_time";
  const std::string p1g = "BM_Parche/" + std::to_string(updater::k1GiB) + "/real_time";
  const std::string r1g = "BM_Reescritura/" + std::to_string(updater::k1GiB) +
                          "/iterations:3/real_time";
  if (t.count(p16) && t.count(p1g)) {
    std::printf("patch 1 GiB / patch 16 MiB: %.2f (goal: at most 1.2)\n", t[p1g] / t[p16]);
  }
  if (t.count(p1g) && t.count(r1g)) {
    std::printf("rewrite 1 GiB / patch 1 GiB: %.0fx (goal: at least 50x)\n", t[r1g] / t[p1g]);
  }
  benchmark::Shutdown();
  return 0;
}
