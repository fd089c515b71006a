// Painting and animation of the light manager on a full map: 256 radial lights of range 5 and 64
// square lights of range 3 on 255 x 255 tiles. The fast painting is compared with the plain scalar
// form over the same lights in the same run; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/lights/CLucesManager.h"
#include "engine/lights/PintarLuz.h"

namespace orvane3 {
namespace {

constexpr int32_t kTamanio = 255;

struct Escena {
  std::vector<int32_t> colores = std::vector<int32_t>(kTamanio * kTamanio);
  CLucesManager luces;
  std::vector<const Luz*> todas;
  int64_t tiles = 0;  // tiles of every light's area: what one painting of the scene visits

  explicit Escena(int16_t extra_tipo = 0) {
    std::mt19937 azar(7);
    for (auto& c : colores) c = static_cast<int32_t>(azar());
    luces.Iniciar(320, colores.data(), kTamanio);
    auto tile = [&] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(1, kTamanio)(azar)); };
    for (int i = 0; i < 320; ++i) {
      const bool radial = i < 256;
      // Half of each kind in its brillo-limited mode.
      const int16_t tipo = static_cast<int16_t>((radial ? 0 : TIPO_CUADRADA) | (i % 2 ? TIPO_BRILLO : 0) | extra_tipo);
      int32_t id = 0;
      luces.Crear(tile(), tile(), static_cast<uint8_t>(azar()), static_cast<uint8_t>(azar()),
                  static_cast<uint8_t>(azar()), radial ? 5 : 3, 90, tipo, 0, 0, &id);
      todas.push_back(luces.LuzDe(id));
    }
    for (const Luz* luz : todas) {
      auto lado = [&](int32_t m) {
        return std::max(0, std::min(m + luz->rango + 1, kTamanio - 1) - std::max(m - luz->rango - 1, 2) + 1);
      };
      tiles += static_cast<int64_t>(lado(luz->map_x)) * lado(luz->map_y);
    }
  }
};

void Contar(benchmark::State& state, const Escena& e) {
  state.counters["tiles/s"] = benchmark::Counter(static_cast<double>(e.tiles),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PintarEscalar(benchmark::State& state) {
  Escena e;
  for (auto _ : state) {
    for (const Luz* luz : e.todas) PintarAreaEscalar(*luz);
    benchmark::DoNotOptimize(e.colores.data());
    benchmark::ClobberMemory();
  }
  Contar(state, e);
}
BENCHMARK(BM_PintarEscalar);

// Arg: the form (1 SSE2, 2 AVX2); a form the processor lacks is skipped.
void BM_PintarVectorial(benchmark::State& state) {
  const auto forma = static_cast<FormaPintura>(state.range(0));
  if (!FormaDisponible(forma)) {
    state.SkipWithError("form not available on this processor");
    return;
  }
  Escena e;
  for (auto _ : state) {
    for (const Luz* luz : e.todas) PintarAreaCon(forma, *luz);
    benchmark::DoNotOptimize(e.colores.data());
    benchmark::ClobberMemory();
  }
  Contar(state, e);
}
BENCHMARK(BM_PintarVectorial)->Arg(static_cast<int>(FormaPintura::kSse2))->Arg(static_cast<int>(FormaPintura::kAvx2));

// The whole repaint as the client calls it (windows checked, slot order, flag cleared).
void BM_Actualizar(benchmark::State& state) {
  Escena e;
  for (auto _ : state) {
    e.luces.Actualizar();
    benchmark::ClobberMemory();
  }
  Contar(state, e);
}
BENCHMARK(BM_Actualizar);

// One animation step of 320 animated lights. Arg 0: fade-in, with steps of 0 ms so that the
// lights stay in it; 1: flickering, steps of 16 ms (60 frames a second).
void BM_PreProcesar(benchmark::State& state) {
  Escena e(TIPO_ANIMADA);
  const bool parpadeo = state.range(0) == 1;
  if (parpadeo) e.luces.PreProcesar(2000.0f);
  for (auto _ : state) {
    e.luces.PreProcesar(parpadeo ? 16.0f : 0.0f);
    benchmark::ClobberMemory();
  }
  // Seconds per light (shown with its SI prefix, n for nanoseconds).
  state.counters["s/luz"] = benchmark::Counter(
      static_cast<double>(e.todas.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreProcesar)->Arg(0)->Arg(1);

// Prints what the console shows, then the ratio of the fast painting to the scalar one.
class Informe : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) tiempos_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto escalar = tiempos_.find("BM_PintarEscalar");
    for (const char* nombre : {"BM_PintarVectorial/1", "BM_PintarVectorial/2", "BM_Actualizar"}) {
      const auto rapido = tiempos_.find(nombre);
      if (escalar == tiempos_.end() || rapido == tiempos_.end() || rapido->second <= 0) continue;
      std::printf("%s: %.2fx the scalar painting\n", nombre, escalar->second / rapido->second);
    }
  }

 private:
  std::map<std::string, double> tiempos_;
};

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orvane3::Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  benchmark::Shutdown();
  return 0;
}
