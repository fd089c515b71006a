// Update_Particles against the plain transcription of the same step, in the steady state of an effect
// whose particles are mostly alive (long lives, short birth delays, re-emitted as they expire).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchmarkSummary.h"
#include "engine/helpers/Random.h"
#include "engine/particles/Particles.h"
#include "testing/StraightforwardParticles.h"

namespace orvane3 {
namespace {

// The library takes this limit through Init_Particles and the transcription as an argument. Both
// must get the same value, or they would clamp sizes differently and no longer do equal work.
constexpr float kLimit = 64.0f;

// Holds `count` records, while NumOfParticles stores the last index: 100 records give 99. The cast
// to int16_t limits count to 32768. The counter of −1 lets expired particles be emitted again
// without end.
struct SteadyEffect {
  SteadyEffect(int count, bool oscillates) : particles(count), vertices(count) {
    stream.NumOfParticles = static_cast<int16_t>(count - 1);
    stream.mod_timer = 1.0f;
    stream.life = 1000;
    stream.RandomLife = 1.0f;
    stream.VarZ = 20.0f;
    stream.rnd_x = stream.rnd_y = 2.0f;
    stream.spdX = 0.5f;
    stream.spdY = -1.0f;
    stream.accY = 0.01f;
    stream.alpha_factor = 1.0f;
    stream.rnd_alpha_factor = 0.3f;
    stream.trig_factor = 0.1f;
    stream.size = 16.0f;
    stream.fricc = 0.001f;
    stream.offset_x = 400.0f;
    stream.offset_y = 300.0f;
    stream.StartColor = static_cast<int32_t>(0xFFFF8000u);
    stream.EndColor = 0x000000FF;
    stream.crece = 1;
    // The two values differ in bit 0x0002 alone, which makes alive particles add a sine and a
    // cosine to their acceleration.
    stream.tipo = oscillates ? 0x2302 : 0x2300;
  }
  ParticleStream stream{};
  std::vector<Particle> particles;
  std::vector<PARTVERTEX> vertices;
  qvVECTOR2 emitter{0.0f, 0.0f};
  qvVECTOR2 offset{0.0f, 0.0f};
  int32_t counter = -1;
  int32_t tick = 1;
};

// The choice is made at compile time, so no branch between the two forms is timed.
template <bool kStraightforward>
int32_t Step(SteadyEffect& fx) {
  ++fx.tick;
  if constexpr (kStraightforward) {
    return straightforward::Update(kLimit, fx.particles.data(), fx.vertices.data(), 0.016f, &fx.emitter,
                                   &fx.stream, &fx.offset, &fx.counter, fx.tick);
  } else {
    return Update_Particles(fx.particles.data(), fx.vertices.data(), 0.016f, &fx.emitter, &fx.stream, &fx.offset,
                            &fx.counter, fx.tick);
  }
}

template <bool kStraightforward>
void BM_UpdateParticles(benchmark::State& state) {
  Init_Particles(kLimit);
  // Both forms start from the same seed. With a base life of 1000 and one tick per step, the 3000
  // untimed steps span three base lives.
  SeedRand(1);
  SteadyEffect fx(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (int i = 0; i < 3000; ++i) Step<kStraightforward>(fx);  // reach the steady state
  int64_t drawn = 0;
  for (auto _ : state) {
    int32_t n = Step<kStraightforward>(fx);
    drawn += n;
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Counted vertices per record and step: 900 drawn out of 1000 gives 0.9.
  state.counters["drawn_share"] =
      static_cast<double>(drawn) / static_cast<double>(state.iterations() * state.range(0));
}

void UpdateArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"particles", "oscillates"});
  for (int oscillates : {0, 1})
    for (int count : {100, 1000, 10000}) b->Args({count, oscillates});
}

BENCHMARK(BM_UpdateParticles<false>)->Name("Update_Particles")->Apply(UpdateArgs);
BENCHMARK(BM_UpdateParticles<true>)->Name("Straightforward")->Apply(UpdateArgs);

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  std::vector<orvane3::bench::Cociente> cocientes;
  for (int oscillates : {0, 1}) {
    for (int count : {100, 1000, 10000}) {
      // Has to match the name the benchmark library builds from ArgNames and Args, such as
      // Update_Particles/particles:100/oscillates:0, so a change in UpdateArgs must be repeated
      // here.
      const std::string args = "/particles:" + std::to_string(count) + "/oscillates:" + std::to_string(oscillates);
      cocientes.push_back({"Update_Particles" + args + ": straightforward / library", "Straightforward" + args,
                           "Update_Particles" + args});
    }
  }
  for (const char* count : {"1000", "10000"}) {
    cocientes.push_back({std::string("partToBox/") + count + ": form / memcpy", std::string("partToBox/") + count,
                         std::string("memcpy_of_quads/") + count});
  }
  return orvane3::bench::Ejecutar(argc, argv, cocientes);
}
