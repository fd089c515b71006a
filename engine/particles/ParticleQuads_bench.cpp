// partToBox, with memcpy of the bytes it writes as the scale of what memory alone costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/particles/ParticleQuads.h"

namespace orvane3 {
namespace {

void BM_PartToBox(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<PARTVERTEX> source(count);
  // Sizes cycle through 8 to 14, so the half-size varies from record to record.
  for (int32_t k = 0; k < count; ++k)
    source[k] = PARTVERTEX{{1.0f * k, 2.0f * k, 0.0f}, 1.0f, 8.0f + (k % 7), k, 0.0f, 0.0f};
  std::vector<PARTVERTEX> destination(4 * static_cast<size_t>(count));
  for (auto _ : state) {
    // The result is kept alive here, and ClobberMemory below makes the compiler assume the written
    // corners are read, so the work stays in the loop.
    benchmark::DoNotOptimize(partToBox(source.data(), count, destination.data()));
    benchmark::ClobberMemory();
  }
  // An item is one source particle, not one corner: an Arg of 1000 writes 4000 records per
  // iteration. BM_MemcpyQuads counts the same way, which makes the two rates comparable.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PartToBox)->Name("partToBox")->Arg(1000)->Arg(10000);

void BM_MemcpyQuads(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<PARTVERTEX> source(4 * count), destination(4 * count);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), 4 * count * sizeof(PARTVERTEX));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_MemcpyQuads)->Name("memcpy_of_quads")->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace orvane3
