// One frame's worth of work of a client, the same on every build of the library: a hilly map
// shaded by the terrain passes and lit by a few animated lights, every result written as
// hexadecimal lines; once with ordinary floats and once with odd ones (NaNs of either kind, sign
// and payload, infinities, huge values, denormals) among the corners, the sun and the time steps.
// Two builds of the library give the same bits when their texts are equal.
// `Long` is the interfaces' `long` and `AddressLong` its address-valued form on the caller's
// platform; T and L are the two interfaces as that platform's headers declare them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orvane3::escenario {

constexpr int kTamanio = 24;
constexpr int kElementos = kTamanio * kTamanio;

// Odd floats by their bits: quiet NaNs (default, payload, negative), signalling NaNs, then
// infinities, the largest and huge values whose sine needs a wide reduction, denormals and signed
// zeros.
constexpr uint32_t kRaros[] = {0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0xFFA00001u, 0x7F800001u, 0x7F800000u,
                               0xFF800000u, 0x7F7FFFFFu, 0xFF61B1E6u, 0x50800000u, 0x5F800000u, 0xD3000000u,
                               0x00000001u, 0x807FFFFFu, 0x00800000u, 0x80000000u};
constexpr int kCantidadRaros = sizeof kRaros / sizeof kRaros[0];

inline float Raro(int i) {
  float f;
  std::memcpy(&f, &kRaros[i % kCantidadRaros], sizeof f);
  return f;
}

template <class V>
void Escribir(std::string& out, const char* nombre, const std::vector<V>& datos) {
  out += nombre;
  out += ':';
  const auto* bytes = reinterpret_cast<const unsigned char*>(datos.data());
  char hex[3];
  for (size_t i = 0; i < datos.size() * sizeof(V); ++i) {
    if (i % 64 == 0) out += '\n';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    out += hex;
  }
  out += '\n';
}

template <class AddressLong, class P>
AddressLong Direccion(P* p) {
  return static_cast<AddressLong>(reinterpret_cast<intptr_t>(p));
}

// Runs the scenario on fresh objects, with odd floats when `raros`; returns the texts, or an empty
// string when a call failed.
template <class Long, class AddressLong, class T, class L>
std::string Ejecutar(T* terreno, L* luces, bool raros) {
  std::vector<uint8_t> intensidad(kElementos + 1), sombra(kElementos);
  std::vector<Long> original(kElementos), resultado(kElementos), base(kElementos);
  std::vector<int16_t> alturas(kElementos);
  std::vector<float> normales(3 * kElementos), esquinas(5 * kElementos);
  float sol[3] = {0.3f, -0.5f, -0.8f};
  for (int k = 0; k < kElementos; ++k) {
    const int x = k % kTamanio, y = k / kTamanio;
    intensidad[k] = static_cast<uint8_t>(k * 37 + 11);
    base[k] = static_cast<Long>(static_cast<int32_t>(0xFF000000u | (static_cast<uint32_t>(k) * 0x030507u)));
    original[k] = base[k];
    alturas[k] = static_cast<int16_t>(20.0 * std::sin(x * 0.4) * std::cos(y * 0.3));
    for (int c = 0; c < 4; ++c) {
      esquinas[5 * k + c] = static_cast<float>(10.0 * std::sin((x + c % 2) * 0.37) * std::cos((y + c / 2) * 0.29));
    }
    esquinas[5 * k + 4] = 0.0f;
  }
  intensidad[kElementos] = 200;
  if (raros) {
    // One corner in seven, and the sun, odd: NaNs spread through the normals and the shading.
    for (int k = 0; k < 5 * kElementos; k += 7) esquinas[k] = Raro(k / 7);
    sol[0] = Raro(2);
    sol[2] = Raro(9);
  }

  std::string out;
  bool ok = terreno->IniciarColores(intensidad.data(), 7, original.data(), resultado.data(), base.data(),
                                    sombra.data(), alturas.data(), kTamanio) == 0;
  ok = ok && terreno->CalcularNormales(Direccion<AddressLong>(normales.data()),
                                       Direccion<AddressLong>(esquinas.data())) == 0;
  Escribir(out, "normales", normales);
  ok = ok && terreno->SuavizarNormales(Direccion<AddressLong>(normales.data())) == 0;
  Escribir(out, "suavizadas", normales);
  ok = ok && terreno->CalcularSombrasMapa(Direccion<AddressLong>(sol), Direccion<AddressLong>(normales.data())) == 0;
  Escribir(out, "sombra", sombra);
  ok = ok && terreno->Recalcular(250, 128, 3) == 0 && terreno->SombrearMapa() == 0;
  Escribir(out, "recalcular", resultado);
  ok = ok && terreno->Refresh(10, 200, 30) == 0 && terreno->SombrearMapaHQ() == 0;
  Escribir(out, "refresh", resultado);

  // The lights are painted into the map that the terrain just coloured, as the client does.
  ok = ok && luces->Iniciar(8, resultado.data(), kTamanio) == 0;
  const uint8_t datos[][8] = {{5, 6, 255, 128, 0, 4, 200, 1},   {12, 12, 0, 90, 255, 6, 255, 2},
                              {20, 3, 200, 200, 200, 3, 120, 3}, {8, 18, 255, 0, 128, 5, 180, 1},
                              {16, 9, 60, 255, 60, 7, 90, 2}};
  for (const auto& d : datos) {
    Long id = 0;
    ok = ok && luces->Crear(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], 0, 24, &id) == 0 && id != 0;
  }
  for (int paso = 0; paso < 6; ++paso) {
    const float tiempo = raros && paso % 2 == 1 ? Raro(paso * 3 + 1) : 16.5f + static_cast<float>(paso);
    ok = ok && luces->PreProcesar(tiempo) == 0;
    unsigned char repintar = 0;
    ok = ok && luces->get_NeedUpdateLights(&repintar) == 0;
    if (repintar != 0) ok = ok && luces->Actualizar() == 0 && luces->LightsUpdated() == 0;
  }
  Escribir(out, "luces", resultado);
  return ok ? out : std::string();
}

}  // namespace orvane3::escenario
