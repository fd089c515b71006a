// Speed of the terrain passes on a 255 x 255 map, for every form this machine runs: each colour
// pass as a ratio to the straightforward scalar loop and to memcpy of the colour bytes, the
// normal and shadow passes as time per element. The table at the end gives the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/terrain/CTerreno.h"
#include "engine/terrain/TerrenoKernels.h"

namespace orvane3 {
namespace {

constexpr size_t kLado = 255;
constexpr size_t kN = kLado * kLado;

struct Datos {
  std::vector<uint32_t> base, resultado, copia;
  std::vector<uint8_t> intensidad, sombra, bytesSombra;
  std::vector<int16_t> alturas;
  std::vector<qvVECTOR> normales;
  std::vector<AUDT> esquinas;
  qvVECTOR sol = terreno::Normalizar({0.3f, -0.5f, -0.8f});

  Datos()
      : base(kN), resultado(kN), copia(kN), intensidad(kN + 1), sombra(kN), bytesSombra(kN),
        alturas(kN), normales(kN), esquinas(kN) {
    std::mt19937 gen(42);
    for (auto& c : base) c = gen();
    for (auto& c : resultado) c = gen();
    for (auto& i : intensidad) i = static_cast<uint8_t>(gen());
    for (auto& s : sombra) s = static_cast<uint8_t>(gen() % 128);
    for (auto& h : alturas) h = static_cast<int16_t>(gen() % 200) - 50;
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    for (auto& e : esquinas) e = {{u(gen), u(gen), u(gen), u(gen)}, 0.0f};
    terreno::Escalar().Normales(normales.data(), esquinas.data(), kN);
  }
};

Datos& D() {
  static Datos datos;
  return datos;
}

uint8_t* Bytes(std::vector<uint32_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }

void Memcpy(benchmark::State& state) {
  Datos& d = D();
  for (auto _ : state) {
    std::memcpy(d.copia.data(), d.base.data(), kN * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kN * sizeof(uint32_t)));
}

void Registrar(const terreno::Kernels& k) {
  const std::string forma = k.nombre;
  const auto* kp = &k;
  benchmark::RegisterBenchmark(("Recalcular/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    for (auto _ : state) {
      kp->Mezclar(Bytes(d.resultado), Bytes(d.base), d.intensidad.data() + 1, kN, 200, 120, 40, false);
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark(("Refresh/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    for (auto _ : state) {
      kp->Mezclar(Bytes(d.resultado), Bytes(d.base), d.intensidad.data(), kN, 200, 120, 40, true);
      benchmark::ClobberMemory();
    }
  });
  // Darkening repeatedly drives the colours to 0; the timing does not depend on the values.
  benchmark::RegisterBenchmark(("SombrearMapa/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    for (auto _ : state) {
      kp->Oscurecer(Bytes(d.resultado), d.sombra.data(), d.alturas.data(), kN);
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark(("SombrearMapaHQ/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    for (auto _ : state) {
      kp->Oscurecer(Bytes(d.resultado), d.sombra.data(), nullptr, kN);
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark(("CalcularNormales/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    std::vector<qvVECTOR> salida(kN);
    for (auto _ : state) {
      kp->Normales(salida.data(), d.esquinas.data(), kN);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kN));
  });
  benchmark::RegisterBenchmark(("CalcularSombrasMapa/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    for (auto _ : state) {
      kp->Sombras(d.bytesSombra.data(), d.normales.data(), kN - 2, d.sol);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kN - 2));
  });
}

// The whole method through the object, with the form it chooses.
void Objeto(benchmark::State& state) {
  Datos& d = D();
  CTerreno t;
  t.IniciarColores(d.intensidad.data(), 0, nullptr, reinterpret_cast<int32_t*>(d.resultado.data()),
                   reinterpret_cast<int32_t*>(d.base.data()), d.sombra.data(), d.alturas.data(),
                   int32_t{kLado});
  for (auto _ : state) {
    t.Recalcular(200, 120, 40);
    t.SombrearMapa();
    benchmark::ClobberMemory();
  }
}

class Recolector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The median of the repetitions where there are several, else the single run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string nombre = r.run_name.str();
      const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (mediana || (r.run_type == Run::RT_Iteration && !medianas_.count(nombre))) {
        ns_[nombre] = r.GetAdjustedRealTime() * Factor(r.time_unit);
        if (mediana) medianas_.insert(nombre);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Resumen(const std::vector<std::string>& formas) const {
    const double memcpy = Tiempo("Memcpy");
    std::printf("\n%-20s %-8s %12s %14s %12s\n", "pass", "form", "time (us)", "scalar/form",
                "form/memcpy");
    for (const char* pase : {"Recalcular", "Refresh", "SombrearMapa", "SombrearMapaHQ"}) {
      const double escalar = Tiempo(std::string(pase) + "/escalar");
      for (const auto& f : formas) {
        const double t = Tiempo(std::string(pase) + "/" + f);
        if (t <= 0) continue;
        std::printf("%-20s %-8s %12.2f %13.2fx %11.2fx\n", pase, f.c_str(), t / 1e3,
                    escalar > 0 ? escalar / t : 0.0, memcpy > 0 ? t / memcpy : 0.0);
      }
    }
    std::printf("memcpy of %zu bytes: %.2f us\n\n%-20s %-8s %14s\n", kN * sizeof(uint32_t),
                memcpy / 1e3, "pass", "form", "ns / element");
    for (const char* pase : {"CalcularNormales", "CalcularSombrasMapa"}) {
      const double elementos = std::string(pase) == "CalcularNormales" ? kN : kN - 2;
      for (const auto& f : formas) {
        const double t = Tiempo(std::string(pase) + "/" + f);
        if (t > 0) std::printf("%-20s %-8s %14.3f\n", pase, f.c_str(), t / elementos);
      }
    }
  }

 private:
  static double Factor(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  double Tiempo(const std::string& nombre) const {
    const auto it = ns_.find(nombre);
    return it == ns_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> ns_;
  std::set<std::string> medianas_;
};

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  using namespace orvane3;
  std::vector<std::string> formas{"escalar"};
  benchmark::RegisterBenchmark("Memcpy", Memcpy);
  Registrar(terreno::Escalar());
  for (const terreno::Kernels* k : terreno::Acelerados()) {
    Registrar(*k);
    formas.emplace_back(k->nombre);
  }
  benchmark::RegisterBenchmark("CTerreno/Recalcular+SombrearMapa", Objeto);
  // The machine is shared: by default each figure is the median of five repetitions.
  std::vector<char*> argumentos(argv, argv + argc);
  std::string repeticiones = "--benchmark_repetitions=5";
  std::string soloAgregados = "--benchmark_report_aggregates_only=true";
  bool dadas = false;
  for (char* a : argumentos) dadas |= std::string(a).rfind("--benchmark_repetitions", 0) == 0;
  if (!dadas) {
    argumentos.push_back(repeticiones.data());
    argumentos.push_back(soloAgregados.data());
  }
  int cuenta = static_cast<int>(argumentos.size());
  argumentos.push_back(nullptr);
  argv = argumentos.data();
  argc = cuenta;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recolector recolector;
  benchmark::RunSpecifiedBenchmarks(&recolector);
  recolector.Resumen(formas);
  benchmark::Shutdown();
  return 0;
}
