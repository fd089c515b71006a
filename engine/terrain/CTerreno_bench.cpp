// Speed of the terrain passes on a 255 x 255 map, for every form this machine runs and for the
// object's methods (the form it chose): each pass as a ratio to the straightforward scalar form
// (a whole colour at a time, same flags), the colour passes also to memcpy of the colour bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchmarkSummary.h"
#include "engine/terrain/CTerreno.h"
#include "engine/terrain/TerrenoKernels.h"

namespace orvane3 {
namespace {

// 255 is the largest side whose square fits in 16 bits: 255 x 255 = 65025. The object's shading
// passes count in 16 bits, so at this size they cover the same elements as the direct kernel calls
// and the two can be compared.
constexpr size_t kLado = 255;
constexpr size_t kN = kLado * kLado;

// Input and output buffers shared by the benchmarks. `resultado` is both read and written by the
// darkening passes, so its contents depend on which cases ran before.
struct Datos {
  std::vector<uint32_t> base, resultado, copia;
  std::vector<uint8_t> intensidad, sombra, bytesSombra;
  std::vector<int16_t> alturas;
  std::vector<qvVECTOR> normales;
  std::vector<AUDT> esquinas;
  qvVECTOR sol = terreno::Normalizar({0.3f, -0.5f, -0.8f});

  // The fixed seed gives each run the same data. `intensidad` has one byte more than the map
  // because Recalcular starts at its second byte and still reads kN of them.
  Datos()
      : base(kN), resultado(kN), copia(kN), intensidad(kN + 1), sombra(kN), bytesSombra(kN),
        alturas(kN), normales(kN), esquinas(kN) {
    std::mt19937 gen(42);
    for (auto& c : base) c = gen();
    for (auto& c : resultado) c = gen();
    for (auto& i : intensidad) i = static_cast<uint8_t>(gen());
    // Values 0 to 127, the range that unit normals and a unit sun can produce, since trunc(127 x
    // 1) = 127.
    for (auto& s : sombra) s = static_cast<uint8_t>(gen() % 128);
    // Heights run from -50 to 149, so about three quarters of the elements (149 of 200 values)
    // pass the "above 0" test and the rest skip darkening.
    for (auto& h : alturas) h = static_cast<int16_t>(gen() % 200) - 50;
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    for (auto& e : esquinas) e = {{u(gen), u(gen), u(gen), u(gen)}, 0.0f};
    // The scalar form fills the normals, so the shadow pass of each form starts from the same
    // input.
    terreno::Escalar().Normales(normales.data(), esquinas.data(), kN);
  }
};

// Built on the first call and kept until exit. The benchmarks call it before their timing loop, so
// filling the buffers is not measured.
Datos& D() {
  static Datos datos;
  return datos;
}

uint8_t* Bytes(std::vector<uint32_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }

void Memcpy(benchmark::State& state) {
  Datos& d = D();
  for (auto _ : state) {
    std::memcpy(d.copia.data(), d.base.data(), kN * sizeof(uint32_t));
    // Makes the compiler treat the written memory as observed; otherwise it could drop or merge
    // the repeated copies.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kN * sizeof(uint32_t)));
}

// Registers the six passes for one form. The lambdas run later, from main's last call, and keep
// only the address of `k`, so the kernel table must outlive this function. The name is built here
// and must keep the pattern "pass/form" that main uses to pair results.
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
      // A null height array selects darkening without the height test, as SombrearMapaHQ does.
      kp->Oscurecer(Bytes(d.resultado), d.sombra.data(), nullptr, kN);
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark(("CalcularNormales/" + forma).c_str(), [kp](benchmark::State& state) {
    Datos& d = D();
    // Allocated before the loop, so that only the kernel is timed.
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
      // Writes to `bytesSombra` rather than `sombra`, which leaves the input of the darkening
      // passes alone.
      kp->Sombras(d.bytesSombra.data(), d.normales.data(), kN - 2, d.sol);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kN - 2));
  });
}

// The object's methods, with the forms it chose.
void Objeto(const char* pase, void (*llamada)(CTerreno&, Datos&)) {
  benchmark::RegisterBenchmark((std::string(pase) + "/CTerreno").c_str(), [llamada](benchmark::State& state) {
    Datos& d = D();
    CTerreno t;
    // The original colour array may be null because no method reads it. The intensities are passed
    // from their first byte: Recalcular adds the offset of one itself.
    t.IniciarColores(d.intensidad.data(), 0, nullptr, reinterpret_cast<int32_t*>(d.resultado.data()),
                     reinterpret_cast<int32_t*>(d.base.data()), d.sombra.data(), d.alturas.data(),
                     int32_t{kLado});
    for (auto _ : state) {
      llamada(t, d);
      benchmark::ClobberMemory();
    }
  });
}

void RegistrarObjeto() {
  Objeto("Recalcular", [](CTerreno& t, Datos&) { t.Recalcular(200, 120, 40); });
  Objeto("Refresh", [](CTerreno& t, Datos&) { t.Refresh(200, 120, 40); });
  Objeto("SombrearMapa", [](CTerreno& t, Datos&) { t.SombrearMapa(); });
  Objeto("SombrearMapaHQ", [](CTerreno& t, Datos&) { t.SombrearMapaHQ(); });
  // Overwrites the shadow bytes that the darkening cases read; their timing does not depend on them.
  Objeto("CalcularSombrasMapa", [](CTerreno& t, Datos& d) {
    // The method normalises the sun on each call, even though `d.sol` already has unit length, so
    // that small cost is part of this timing.
    t.CalcularSombrasMapa(reinterpret_cast<intptr_t>(&d.sol), reinterpret_cast<intptr_t>(d.normales.data()));
  });
  Objeto("CalcularNormales", [](CTerreno& t, Datos& d) {
    // Static, because this lambda runs once per iteration and a local vector would be allocated
    // each time.
    static std::vector<qvVECTOR> salida(kN);
    t.CalcularNormales(reinterpret_cast<intptr_t>(salida.data()), reinterpret_cast<intptr_t>(d.esquinas.data()));
  });
}

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  using namespace orvane3;
  std::vector<std::string> formas;
  benchmark::RegisterBenchmark("Memcpy", Memcpy);
  Registrar(terreno::Escalar());
  for (const terreno::Kernels* k : terreno::Acelerados()) {
    Registrar(*k);
    formas.emplace_back(k->nombre);
  }
  formas.emplace_back("CTerreno");
  RegistrarObjeto();
  std::vector<bench::Cociente> cocientes;
  for (const char* pase : {"Recalcular", "Refresh", "SombrearMapa", "SombrearMapaHQ", "CalcularNormales",
                           "CalcularSombrasMapa"}) {
    const std::string p = pase;
    for (const auto& f : formas) {
      cocientes.push_back({p + " " + f + ": scalar / form", p + "/escalar", p + "/" + f});
    }
  }
  for (const char* pase : {"Recalcular", "Refresh", "SombrearMapa", "SombrearMapaHQ"}) {
    const std::string p = pase;
    for (const auto& f : formas) {
      bench::Cociente c{p + " " + f + ": form / memcpy", p + "/" + f, "Memcpy"};
      // The form the object chose is held to the goal, and so is every form the object takes on
      // some processor (all but SSE2, which only machines without AVX2 take): an AVX2-only
      // machine runs the avx2 row's code, so this machine's table speaks for that one too.
      if (f == "CTerreno") {
        c.objetivo = p + " 255 x 255 / memcpy of its colours";
      } else if (f != "sse2") {
        c.objetivo = p + " 255 x 255 / memcpy of its colours, " + f + " form";
      }
      if (!c.objetivo.empty()) {
        c.limite = platform::bench::Limit::kAtMost;
        c.valor = 1.5;
      }
      cocientes.push_back(c);
    }
  }
  return bench::Ejecutar(argc, argv, cocientes);
}
