// Xor_Bytes_BA against memcpy of the same buffer and against a plain byte loop with the same flags,
// and IniciarIndexbuffer against memcpy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchmarkSummary.h"
#include "engine/helpers/Matematicas.h"

namespace orvane3 {
namespace {

constexpr int32_t kSmall = 64 << 10;
constexpr int32_t kFile = 64 << 20;

// The straightforward form of the same loop; noinline so that it is compiled as a function of its own.
__attribute__((noinline)) void XorBytewise(uint8_t* a, int32_t n, uint8_t cod, uint8_t key) {
  for (int32_t i = 0; i < n; ++i) a[i] = static_cast<uint8_t>(a[i] ^ cod ^ key);
}

void BM_Xor(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buffer(static_cast<size_t>(length), 0x5A);
  for (auto _ : state) {
    Xor_Bytes_BA(buffer.data(), length, 0x3C, 0x77);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_Xor)->Name("Xor_Bytes_BA")->Arg(kSmall)->Arg(kFile);

void BM_XorBytewise(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buffer(static_cast<size_t>(length), 0x5A);
  for (auto _ : state) {
    XorBytewise(buffer.data(), length, 0x3C, 0x77);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_XorBytewise)->Name("byte_loop")->Arg(kSmall)->Arg(kFile);

void BM_Memcpy(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(length, 0x5A), destination(length, 0);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_Memcpy)->Name("memcpy")->Arg(kSmall)->Arg(kFile);

void BM_IndexBuffer(benchmark::State& state) {
  const auto quads = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buffer(12 * static_cast<size_t>(quads));
  for (auto _ : state) {
    IniciarIndexbuffer(4 * quads, reinterpret_cast<intptr_t>(buffer.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_IndexBuffer)->Name("IniciarIndexbuffer")->Arg(16384);

void BM_MemcpyIndices(benchmark::State& state) {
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

int main(int argc, char** argv) {
  using orvane3::bench::Cociente;
  std::vector<Cociente> cocientes;
  for (const std::string& size : {std::to_string(orvane3::kSmall), std::to_string(orvane3::kFile)}) {
    cocientes.push_back({"Xor_Bytes_BA/" + size + ": form / memcpy", "Xor_Bytes_BA/" + size, "memcpy/" + size});
    cocientes.push_back({"Xor_Bytes_BA/" + size + ": byte loop / form", "byte_loop/" + size, "Xor_Bytes_BA/" + size});
  }
  cocientes.push_back({"IniciarIndexbuffer: form / memcpy", "IniciarIndexbuffer/16384", "memcpy_of_indices/16384"});
  return orvane3::bench::Ejecutar(argc, argv, cocientes);
}
