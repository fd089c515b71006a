// Xor_Bytes_BA against memcpy of the same buffer, and IniciarIndexbuffer against memcpy of the bytes
// it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/Matematicas.h"

namespace orvane3 {
namespace {

constexpr int64_t kFile = 64ll << 20;

void BM_Xor(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buffer(static_cast<size_t>(length), 0x5A);
  for (auto _ : state) {
    Xor_Bytes_BA(buffer.data(), length, 0x3C, 0x77);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_Xor)->Name("Xor_Bytes_BA")->Arg(64 << 10)->Arg(kFile)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(length, 0x5A), destination(length, 0);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_Memcpy)->Name("memcpy")->Arg(64 << 10)->Arg(kFile)->Unit(benchmark::kMillisecond);

void BM_IndexBuffer(benchmark::State& state) {
  const auto quads = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buffer(12 * static_cast<size_t>(quads));
  for (auto _ : state) {
    // Tamanio counts vertices, four to a quad, while the buffer needs twelve bytes for each quad.
    IniciarIndexbuffer(4 * quads, reinterpret_cast<intptr_t>(buffer.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
// 16384 quads use the indices 0 to 65535, the largest count that does not wrap.
BENCHMARK(BM_IndexBuffer)->Name("IniciarIndexbuffer")->Arg(16384);

void BM_MemcpyIndices(benchmark::State& state) {
  // Six 16-bit indices make twelve bytes per quad, the amount that IniciarIndexbuffer writes.
  const auto bytes = 12 * static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(bytes, 1), destination(bytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyIndices)->Name("memcpy_of_indices")->Arg(16384);

}  // namespace
}  // namespace orvane3

BENCHMARK_MAIN();
