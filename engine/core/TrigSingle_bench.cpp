// The library's sine, cosine and arc cosine against the runtime's (float)sin, cos and acos of the
// same arguments, which is what the library called before: moderate angles (the fast path), huge
// ones (the exact path: wide reduction, double-double series) and arc cosines (a Newton step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/BenchmarkSummary.h"
#include "engine/core/TrigSingle.h"

namespace orvane3 {
namespace {

// Arguments in one timed pass. The item counts are scaled by it, so the reported rate is per
// argument.
constexpr int kCount = 4096;

// The generator starts from the same fixed seed on each call, so the library's and the runtime's
// variant of a benchmark measure identical arguments.
std::vector<float> Arguments(float low, float high) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> d(low, high);
  std::vector<float> v(kCount);
  for (float& x : v) x = d(gen);
  return v;
}

// `if constexpr` settles the choice when the template is instantiated, so the timed loop holds no
// test of kOwn.
template <bool kOwn>
void SinCos(benchmark::State& state, float low, float high) {
  const std::vector<float> x = Arguments(low, high);
  float sum = 0.0f;
  for (auto _ : state) {
    for (float a : x) {
      float s, c;
      if constexpr (kOwn) {
        SinCosSingle(a, s, c);
      } else {
        s = static_cast<float>(std::sin(static_cast<double>(a)));
        c = static_cast<float>(std::cos(static_cast<double>(a)));
      }
      // Both results go into the sum, so neither calculation can be dropped as unused.
      sum += s + c;
    }
    benchmark::DoNotOptimize(sum);
  }
  // One item is an argument with both its sine and its cosine.
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <bool kOwn>
void Acos(benchmark::State& state) {
  // The range stays inside the domain of acos: a single NaN would stick in the sum for the rest of
  // the run.
  const std::vector<float> x = Arguments(-1.0f, 1.0f);
  float sum = 0.0f;
  for (auto _ : state) {
    for (float a : x) sum += kOwn ? AcosSingle(a) : static_cast<float>(std::acos(static_cast<double>(a)));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void OwnSinCos(benchmark::State& state, float low, float high) { SinCos<true>(state, low, high); }
void RuntimeSinCos(benchmark::State& state, float low, float high) { SinCos<false>(state, low, high); }
void OwnAcos(benchmark::State& state) { Acos<true>(state); }
void RuntimeAcos(benchmark::State& state) { Acos<false>(state); }

// ±360 lies within the 1024 limit of the fast path, while the huge range starts at 1e6, so there
// each argument goes to SinCosExact. The names given here are repeated in main's table and must
// change together with it.
BENCHMARK_CAPTURE(OwnSinCos, moderate, -360.0f, 360.0f)->Name("SinCosSingle/moderate");
BENCHMARK_CAPTURE(RuntimeSinCos, moderate, -360.0f, 360.0f)->Name("runtime_sin_cos/moderate");
BENCHMARK_CAPTURE(OwnSinCos, huge, 1e6f, 1e30f)->Name("SinCosSingle/huge");
BENCHMARK_CAPTURE(RuntimeSinCos, huge, 1e6f, 1e30f)->Name("runtime_sin_cos/huge");
BENCHMARK(OwnAcos)->Name("AcosSingle");
BENCHMARK(RuntimeAcos)->Name("runtime_acos");

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  using orvane3::bench::Cociente;
  // Each entry holds a label, then the names of the benchmarks above and below the division line.
  const std::vector<Cociente> cocientes = {
      {"moderate angles: own / runtime", "SinCosSingle/moderate", "runtime_sin_cos/moderate"},
      {"huge angles: own / runtime", "SinCosSingle/huge", "runtime_sin_cos/huge"},
      {"acos: own / runtime", "AcosSingle", "runtime_acos"},
  };
  return orvane3::bench::Ejecutar(argc, argv, cocientes);
}
