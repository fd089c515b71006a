// Speed of the fast forms of the terrain passes and the light painting against their scalar forms,
// in the 32-bit build (run under Wine): Google Benchmark has no mingw build here, so this is a
// small harness of its own. Each repetition times every form once, in turn (interleaved, so that
// a busy moment of the machine touches all forms alike); a form's figure is the median over the
// repetitions of its time and of its ratio to the scalar form of the same repetition, with the
// spread (lowest and highest ratio).
//   orvane3_formas_bench.exe [REPETITIONS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "engine/lights/CLucesManager.h"
#include "engine/lights/PintarLuz.h"
#include "engine/terrain/TerrenoKernels.h"

namespace orvane3 {
namespace {

constexpr size_t kLado = 255, kN = kLado * kLado;

struct Caso {
  std::string nombre;
  std::vector<std::pair<std::string, std::function<void()>>> formas;  // the scalar form first
};

double Segundos(const std::function<void()>& f, int veces) {
  const auto inicio = std::chrono::steady_clock::now();
  for (int i = 0; i < veces; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() / veces;
}

void Medir(const Caso& c, int repeticiones) {
  // Enough calls per timing for about 20 ms of the scalar form.
  const double una = Segundos(c.formas[0].second, 1);
  const int veces = std::max(1, static_cast<int>(0.02 / std::max(una, 1e-9)));
  std::vector<std::vector<double>> tiempos(c.formas.size()), razones(c.formas.size());
  for (int r = 0; r < repeticiones; ++r) {
    std::vector<double> t;
    for (const auto& [nombre, f] : c.formas) t.push_back(Segundos(f, veces));
    for (size_t k = 0; k < t.size(); ++k) {
      tiempos[k].push_back(t[k]);
      razones[k].push_back(t[0] / t[k]);
    }
  }
  for (size_t k = 0; k < c.formas.size(); ++k) {
    const auto [lo, hi] = std::minmax_element(razones[k].begin(), razones[k].end());
    std::printf("%-22s %-10s %10.1f us   x%5.2f  (%.2f .. %.2f)\n", c.nombre.c_str(), c.formas[k].first.c_str(),
                platform::bench::Median(tiempos[k]) * 1e6, platform::bench::Median(razones[k]), *lo, *hi);
  }
}

}  // namespace
}  // namespace orvane3

int main(int argc, char** argv) {
  using namespace orvane3;
  const int repeticiones = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  std::mt19937 gen(42);
  std::vector<uint32_t> base(kN), resultado(kN);
  std::vector<uint8_t> intensidad(kN + 1), sombra(kN);
  std::vector<int16_t> alturas(kN);
  std::vector<qvVECTOR> normales(kN);
  std::vector<AUDT> esquinas(kN);
  for (auto& c : base) c = gen();
  for (auto& i : intensidad) i = static_cast<uint8_t>(gen());
  for (auto& s : sombra) s = static_cast<uint8_t>(gen() % 128);
  for (auto& h : alturas) h = static_cast<int16_t>(gen() % 200) - 50;
  std::uniform_real_distribution<float> u(-20.0f, 20.0f);
  for (auto& e : esquinas) e = {{u(gen), u(gen), u(gen), u(gen)}, 0.0f};
  const qvVECTOR sol = terreno::Normalizar({0.3f, -0.5f, -0.8f});
  auto* dst = reinterpret_cast<uint8_t*>(resultado.data());
  auto* src = reinterpret_cast<const uint8_t*>(base.data());

  std::vector<const terreno::Kernels*> formas{&terreno::Escalar()};
  for (const terreno::Kernels* k : terreno::Acelerados()) formas.push_back(k);
  Caso mezclar{"Recalcular", {}}, oscurecer{"SombrearMapa", {}}, sombras{"CalcularSombrasMapa", {}},
      normal{"CalcularNormales", {}};
  for (const terreno::Kernels* k : formas) {
    mezclar.formas.emplace_back(k->nombre, [=] { k->Mezclar(dst, src, intensidad.data() + 1, kN, 200, 120, 40, false); });
    oscurecer.formas.emplace_back(k->nombre, [=, &resultado] {
      k->Oscurecer(reinterpret_cast<uint8_t*>(resultado.data()), sombra.data(), alturas.data(), kN);
    });
    sombras.formas.emplace_back(k->nombre, [=, &sombra] { k->Sombras(sombra.data(), normales.data(), kN, sol); });
    normal.formas.emplace_back(k->nombre, [=, &normales] { k->Normales(normales.data(), esquinas.data(), kN); });
  }

  // 256 radial lights of range 5 and 64 square ones of range 3 on a 255 x 255 map.
  std::vector<int32_t> colores(kN);
  for (auto& c : colores) c = static_cast<int32_t>(gen());
  CLucesManager luces;
  luces.Iniciar(320, colores.data(), kLado);
  std::vector<const Luz*> todas;
  for (int i = 0; i < 320; ++i) {
    auto tile = [&] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(1, kLado)(gen)); };
    const int16_t tipo = static_cast<int16_t>((i < 256 ? 0 : TIPO_CUADRADA) | (i % 2 ? TIPO_BRILLO : 0));
    int32_t id = 0;
    luces.Crear(tile(), tile(), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()),
                i < 256 ? 5 : 3, 90, tipo, 0, 0, &id);
    if (id != 0) todas.push_back(luces.LuzDe(id));
  }
  Caso pintar{"Actualizar (luces)", {{"escalar", [&] {
                                        for (const Luz* l : todas) PintarAreaEscalar(*l);
                                      }}}};
  for (auto [forma, nombre] : {std::pair{FormaPintura::kSse2, "sse2"}, std::pair{FormaPintura::kAvx2, "avx2"}}) {
    if (!FormaDisponible(forma)) continue;
    pintar.formas.emplace_back(nombre, [&, forma] {
      for (const Luz* l : todas) PintarAreaCon(forma, *l);
    });
  }

  std::printf("%d repetitions, interleaved; median time per call, median ratio to the scalar form (spread)\n",
              repeticiones);
  for (const Caso* c : {&mezclar, &oscurecer, &sombras, &normal, &pintar}) Medir(*c, repeticiones);
  return 0;
}
