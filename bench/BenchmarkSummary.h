// The engine benchmarks' common runner: every case is repeated, the repetitions of all cases run in
// a random interleaved order (so that a busy moment of the shared machine falls on every case alike,
// not on whichever ran last), and the summary gives each case's median, extremes and spread
// ((max - min) / median) and each ratio asked for as the median of the ratios of the two cases' i-th
// repetitions, with their range. Times are wall-clock time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"

namespace orvane3::bench {

// time(numerador) / time(denominador), printed under `titulo`; with an `objetivo`, also recorded as
// that goal with its limit.
struct Cociente {
  std::string titulo, numerador, denominador;
  std::string objetivo = {};
  platform::bench::Limit limite = platform::bench::Limit::kNone;
  double valor = 0;
};

class Resumen : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) {
        std::printf("%s: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
      } else if (r.run_type == Run::RT_Iteration) {
        const std::string nombre = r.run_name.str();
        tiempos_[nombre].push_back(r.GetAdjustedRealTime() * Nanosegundos(r.time_unit));
      }
    }
  }

  // Time per iteration (ns) of each repetition of `nombre`, in the order they ran.
  const std::vector<double>& Tiempos(const std::string& nombre) const {
    static const std::vector<double> vacio;
    const auto it = tiempos_.find(nombre);
    return it == tiempos_.end() ? vacio : it->second;
  }

  void Imprimir(const std::vector<Cociente>& cocientes) const {
    int ancho = 8;
    for (const auto& [nombre, repeticiones] : tiempos_) ancho = std::max(ancho, static_cast<int>(nombre.size()));
    for (const Cociente& c : cocientes) ancho = std::max(ancho, static_cast<int>(c.titulo.size()));
    std::printf("\n%-*s %12s %12s %12s %8s %5s\n", ancho, "case", "median (us)", "min (us)", "max (us)",
                "spread", "reps");
    for (const auto& [nombre, repeticiones] : tiempos_) {
      std::vector<double> t = repeticiones;
      std::sort(t.begin(), t.end());
      const double m = platform::bench::Median(t);
      std::printf("%-*s %12.3f %12.3f %12.3f %7.1f%% %5zu\n", ancho, nombre.c_str(), m / 1e3, t.front() / 1e3,
                  t.back() / 1e3, m > 0 ? 100.0 * (t.back() - t.front()) / m : 0.0, t.size());
    }
    if (cocientes.empty()) return;
    std::printf("\n%-*s %8s %8s %8s %5s\n", ancho, "ratio", "median", "min", "max", "pairs");
    for (const Cociente& c : cocientes) {
      const platform::bench::Figure f = platform::bench::PairedRatios(Tiempos(c.numerador), Tiempos(c.denominador));
      if (f.n == 0) continue;
      std::printf("%-*s %7.2fx %7.2fx %7.2fx %5zu\n", ancho, c.titulo.c_str(), f.median, f.low, f.high, f.n);
    }
    for (const Cociente& c : cocientes) {
      if (c.objetivo.empty()) continue;
      platform::bench::RecordGoal(c.objetivo, platform::bench::PairedRatios(Tiempos(c.numerador), Tiempos(c.denominador)),
                                  c.limite, c.valor);
    }
  }

 private:
  static double Nanosegundos(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, std::vector<double>> tiempos_;  // by name, so a pass's forms stand together
};

// Runs the registered benchmarks, by default 15 interleaved repetitions of 0.1 s each (flags given
// on the command line win), and prints the summary.
inline int Ejecutar(int argc, char** argv, const std::vector<Cociente>& cocientes) {
  std::vector<std::string> propios;
  const auto dado = [&](const char* flag) {
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).rfind(flag, 0) == 0) return true;
    }
    return false;
  };
  if (!dado("--benchmark_repetitions")) propios.push_back("--benchmark_repetitions=15");
  if (!dado("--benchmark_min_time")) propios.push_back("--benchmark_min_time=0.1");
  if (!dado("--benchmark_enable_random_interleaving")) {
    propios.push_back("--benchmark_enable_random_interleaving=true");
  }
  std::vector<char*> argumentos(argv, argv + argc);
  for (std::string& p : propios) argumentos.push_back(p.data());
  int cuenta = static_cast<int>(argumentos.size());
  argumentos.push_back(nullptr);
  benchmark::Initialize(&cuenta, argumentos.data());
  if (benchmark::ReportUnrecognizedArguments(cuenta, argumentos.data())) return 1;
  Resumen resumen;
  benchmark::RunSpecifiedBenchmarks(&resumen);
  resumen.Imprimir(cocientes);
  benchmark::Shutdown();
  return 0;
}

}  // namespace orvane3::bench
