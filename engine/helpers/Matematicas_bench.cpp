// Xor_Bytes_BA against memcpy of the same bytes and against a loop that really goes byte by byte,
// and IniciarIndexbuffer against memcpy of the bytes it writes. The memcpy baselines copy between
// two buffers half a page apart modulo 4096: buffers whose addresses nearly agree in their low 12
// bits make this kind of processor take every load for one that may depend on the store just
// before it, and copy many times slower than memcpy really can.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchmarkSummary.h"
#include "engine/helpers/Matematicas.h"

namespace orvane3 {
namespace {

constexpr int32_t kSmall = 64 << 10;
constexpr int32_t kFile = 64 << 20;

// A source and a destination of `length` bytes in one block, 64-byte aligned and 2 KiB apart
// modulo 4096, so that no load of the source seems to alias a store to the destination.
class BuffersApart {
 public:
  explicit BuffersApart(size_t length, uint8_t fill)
      : block_(2 * RoundUp(length) + kHalfPage + 2 * kPage) {
    auto base = reinterpret_cast<uintptr_t>(block_.data());
    base = (base + kPage - 1) & ~(kPage - 1);
    source_ = reinterpret_cast<uint8_t*>(base);
    destination_ = source_ + RoundUp(length) + kHalfPage;
    std::memset(source_, fill, length);
    std::memset(destination_, 0, length);
  }
  uint8_t* source() const { return source_; }
  uint8_t* destination() const { return destination_; }

 private:
  static constexpr uintptr_t kPage = 4096, kHalfPage = 2048;
  static size_t RoundUp(size_t n) { return (n + kPage - 1) & ~(kPage - 1); }
  std::vector<uint8_t> block_;
  uint8_t* source_ = nullptr;
  uint8_t* destination_ = nullptr;
};

// The straightforward form of the same loop, one byte at a time: noinline so that it is compiled as
// a function of its own, and not vectorised (GCC would otherwise turn it into the vector form).
__attribute__((noinline, optimize("no-tree-vectorize"))) void XorBytewise(uint8_t* a, int32_t n, uint8_t cod, uint8_t key) {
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
  const BuffersApart buffers(length, 0x5A);
  for (auto _ : state) {
    std::memcpy(buffers.destination(), buffers.source(), length);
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
  const BuffersApart buffers(bytes, 1);
  for (auto _ : state) {
    std::memcpy(buffers.destination(), buffers.source(), bytes);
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
  // What the honest baselines say at 64 KiB: reported in the goals, with no limit of their own.
  cocientes[0].objetivo = "Xor_Bytes_BA 64 KiB / memcpy (buffers apart)";
  cocientes[1].objetivo = "byte-by-byte loop / Xor_Bytes_BA 64 KiB";
  cocientes.push_back({"IniciarIndexbuffer: form / memcpy", "IniciarIndexbuffer/16384", "memcpy_of_indices/16384"});
  return orvane3::bench::Ejecutar(argc, argv, cocientes);
}
