// The cost of a patch grows with the package and the index, not with the archive: the same
// package is patched into a 16 MiB and a 1 GiB archive (sparse files), and the 1 GiB patch is
// set against the straightforward baseline of rewriting the whole archive with the package in.
// Two packages of different bytes go in by turns, so that every patch really writes (a package
// equal to what the archive holds already is passed over before any write). Every case is a
// batch of patches in this process (the flushes to disk dominate); repetitions of
// the cases run interleaved at random, so that a slow spell of the disk falls on all of them, and
// each is reported as its median and spread.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "platform/os/FileAccess.h"
#include "platform/os/TempFolder.h"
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
const std::vector<std::byte> kOtroContenido(kPaquete, std::byte{0x24});

// Each archive lives for the whole run: every repetition patches the same one again.
struct Archivo {
  platform::TempFolder dir;
  std::filesystem::path ruta;
};
const Archivo& ArchivoDe(const std::string& caso, int64_t datos) {
  static std::map<std::string, std::unique_ptr<Archivo>> archivos;
  auto& a = archivos[caso];
  if (!a) {
    a = std::make_unique<Archivo>();
    a->ruta = CreaArchivo(a->dir, datos);
  }
  return *a;
}

void BM_Parche(benchmark::State& state, const std::string& caso, int64_t datos) {
  const auto& ruta = ArchivoDe(caso, datos).ruta;
  static std::map<std::string, bool> otro;  // which package goes in next, per archive
  for (auto _ : state) {
    const std::vector<std::byte>& paquete = otro[caso] ? kOtroContenido : kContenido;
    otro[caso] = !otro[caso];
    const int64_t antes = std::filesystem::file_size(ruta);
    ParchearArchivo(fs, ruta, false, "500", [&paquete] { return paquete; });
    if (static_cast<int64_t>(std::filesystem::file_size(ruta)) != antes + static_cast<int64_t>(kPaquete)) {
      state.SkipWithError("the patch wrote nothing");
      break;
    }
  }
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  state.counters["rss_pico_MiB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

// Baseline: a new archive written from scratch (old data, package, new index), flushed and
// renamed over the old one.
void BM_Reescritura(benchmark::State& state, const std::string& caso, int64_t datos) {
  const Archivo& archivo = ArchivoDe(caso, datos);
  const auto& ruta = archivo.ruta;
  const auto& dir = archivo.dir;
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

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  using namespace updater;
  auto registrar = [](const std::string& caso, void (*f)(benchmark::State&, const std::string&, int64_t), int64_t datos,
                      int iteraciones, int repeticiones) {
    benchmark::RegisterBenchmark(caso.c_str(), [=](benchmark::State& s) { f(s, caso, datos); })
        ->Iterations(iteraciones)
        ->Repetitions(repeticiones)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  };
  registrar("parche_16MiB/64KiB", BM_Parche, k16MiB, 20, 25);
  registrar("parche_1GiB/64KiB", BM_Parche, k1GiB, 20, 25);
  registrar("reescritura_1GiB/64KiB", BM_Reescritura, k1GiB, 1, 3);
  return platform::bench::RunInterleaved(argc, argv, [](const platform::bench::RatioReporter& r) {
    r.PrintRatios("parche_1GiB", "parche_16MiB");
    r.PrintRatios("reescritura_1GiB", "parche_1GiB");
    platform::bench::RecordGoal("patch of a 1 GiB archive / of a 16 MiB one",
                                r.Ratio("parche_1GiB/64KiB", "parche_16MiB/64KiB"), platform::bench::Limit::kAtMost, 1.2);
    platform::bench::RecordGoal("rewriting a 1 GiB archive / patching it (real changes)",
                                r.Ratio("reescritura_1GiB/64KiB", "parche_1GiB/64KiB"), platform::bench::Limit::kAtLeast,
                                50);
  });
}
