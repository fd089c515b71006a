// The plain functions' part of the client scenario (engine/client/Escenario.h): seeded particle
// effects, slerp and the memory helpers, fed ordinary and odd floats, every result written as
// hexadecimal lines. `find(name)` gives the address of the library's export `name`, or null.
//
// The particles get every odd float, NaNs included: where two NaNs of different sign or payload
// meet in one sum or product of the step, the first operand's as written comes out on every build.
//
// A float returned through the x87 stack of the 32-bit calling convention (slerp, ReadFloat,
// PeekFloat, msReadFloat, msPeekFloat) has a signalling NaN made quiet on the way, by the
// processor: those results are written with the quiet bit set, the one difference the builds may
// have. Inputs are built from integers only, exactly, so that every client computes the same ones.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/client/Escenario.h"
#include "engine/helpers/Records.h"
#include "platform/os/CallingConvention.h"

namespace orvane3::escenario {

// A small generator of its own, the same on every platform.
struct Semilla {
  uint32_t estado;
  uint32_t Siguiente() {
    estado = estado * 1103515245u + 12345u;
    return estado >> 8;
  }
  // A multiple of 1/64 in [−mitad, mitad), exact in single precision.
  float Real(int32_t mitad) {
    const auto n = static_cast<int32_t>(Siguiente() % (128u * static_cast<uint32_t>(mitad)));
    return static_cast<float>(n - 64 * mitad) / 64.0f;
  }
  // `comun` most of the time, an odd float one time in `cada`.
  float Mezcla(float comun, uint32_t cada) {
    if (Siguiente() % cada != 0) return comun;
    return Raro(static_cast<int>(Siguiente() % kCantidadRaros));
  }
};

inline float Silenciada(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  if ((b & 0x7F800000u) == 0x7F800000u && (b & 0x007FFFFFu) != 0) b |= 0x00400000u;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

template <class Find>
std::string EjecutarPlanas(Find find) {
  using InitParticles = void(PLATFORM_STDCALL*)(float);
  using UpdateParticles = int32_t(PLATFORM_STDCALL*)(Particle*, PARTVERTEX*, float, const qvVECTOR2*,
                                                      const ParticleStream*, const qvVECTOR2*, int32_t*, int32_t);
  using Slerp = float(PLATFORM_STDCALL*)(float, float, float);
  using Read = float(PLATFORM_STDCALL*)(intptr_t*);
  using Write = void(PLATFORM_STDCALL*)(intptr_t*, float);
  using MsRead = float(PLATFORM_STDCALL*)();
  using MsWrite = void(PLATFORM_STDCALL*)(float);
  using MsSetPuntero = void(PLATFORM_STDCALL*)(intptr_t);
  using MsSetCursor = void(PLATFORM_STDCALL*)(int32_t);
  const auto init = reinterpret_cast<InitParticles>(find("Init_Particles"));
  const auto update = reinterpret_cast<UpdateParticles>(find("Update_Particles"));
  const auto slerp = reinterpret_cast<Slerp>(find("slerp"));
  const auto readFloat = reinterpret_cast<Read>(find("ReadFloat"));
  const auto peekFloat = reinterpret_cast<Read>(find("PeekFloat"));
  const auto writeFloat = reinterpret_cast<Write>(find("WriteFloat"));
  const auto msReadFloat = reinterpret_cast<MsRead>(find("msReadFloat"));
  const auto msPeekFloat = reinterpret_cast<MsRead>(find("msPeekFloat"));
  const auto msWriteFloat = reinterpret_cast<MsWrite>(find("msWriteFloat"));
  const auto msSetPuntero = reinterpret_cast<MsSetPuntero>(find("msSetPuntero"));
  const auto msSetCursor = reinterpret_cast<MsSetCursor>(find("msSetCursor"));
  if (!init || !update || !slerp || !readFloat || !peekFloat || !writeFloat || !msReadFloat || !msPeekFloat ||
      !msWriteFloat || !msSetPuntero || !msSetCursor)
    return {};

  std::string out;
  // Particle effects: random settings with odd floats among them, huge angle factors one effect in
  // three (the sines of their emissions need the wide reduction), odd time steps now and then.
  const float enormes[] = {Raro(9), Raro(10), Raro(11), Raro(7), 12345.678f, -1e10f};
  for (uint32_t efecto = 0; efecto < 48; ++efecto) {
    Semilla g{efecto * 7919u + 1u};
    ParticleStream s{};
    for (float* f : {&s.VarZ, &s.accX, &s.accY, &s.spdX, &s.spdY, &s.rnd_x, &s.rnd_y, &s.offset_x, &s.offset_y,
                     &s.alpha_factor, &s.rnd_alpha_factor, &s.RandomLife, &s.size, &s.progress_factor, &s.fricc})
      *f = g.Mezcla(g.Real(20), 12);
    s.trig_factor = efecto % 3 == 0 ? enormes[efecto / 3 % 6] : g.Mezcla(g.Real(2), 8);
    s.mod_timer = g.Mezcla(1.0f + g.Real(1), 10);
    s.StartColor = static_cast<int32_t>(g.Siguiente() * 257u);
    s.EndColor = static_cast<int32_t>(g.Siguiente() * 263u);
    s.NumOfParticles = static_cast<int16_t>(g.Siguiente() % 40);
    s.life = static_cast<int16_t>(20 + g.Siguiente() % 200);
    s.tipo = static_cast<int32_t>(g.Siguiente() & 0x6306u);
    s.alpha_coseno = static_cast<uint8_t>(g.Siguiente() % 3);
    s.crece = static_cast<uint8_t>(g.Siguiente() % 2);
    init(g.Mezcla(30.0f + g.Real(10), 6));
    int32_t tick = 1000;
    std::vector<Particle> p(static_cast<size_t>(s.NumOfParticles) + 1);
    for (Particle& q : p) {
      for (float* f : {&q.Pos.x, &q.Pos.y, &q.spdX, &q.spdY, &q.accX, &q.accY, &q.size, &q.alpha_factor})
        *f = g.Mezcla(g.Real(40), 10);
      q.nace = tick - static_cast<int32_t>(g.Siguiente() % 100);
      q.muere = tick + static_cast<int32_t>(g.Siguiente() % 100) - 20;
    }
    std::vector<PARTVERTEX> v(p.size() + 1);
    std::memset(v.data(), 0xA5, v.size() * sizeof v[0]);
    const qvVECTOR2 emisor{g.Real(100), g.Real(100)}, desplazamiento{g.Real(50), g.Real(50)};
    int32_t cantidad = -1;
    std::vector<int32_t> resultados;
    for (int paso = 0; paso < 4; ++paso, tick += 17) {
      const float dt = g.Mezcla(16.0f + g.Real(4), 4);
      resultados.push_back(update(p.data(), v.data(), dt, &emisor, &s, &desplazamiento, &cantidad, tick));
      resultados.push_back(cantidad);
    }
    Escribir(out, "particulas", p);
    Escribir(out, "vertices", v);
    Escribir(out, "cuentas", resultados);
  }
  init(0.0f);

  // slerp: every odd float against ordinary ones in each position.
  std::vector<float> arcos;
  Semilla g{4242u};
  for (int i = 0; i < 3 * kCantidadRaros * 4; ++i) {
    float x[3] = {g.Real(1), g.Real(1), g.Real(1)};
    x[i % 3] = i % 4 == 3 ? g.Real(2) : Raro(i / 3);
    arcos.push_back(Silenciada(slerp(x[0], x[1], x[2])));
  }
  Escribir(out, "slerp", arcos);

  // Odd floats written to memory and read back by both kinds of helper.
  std::vector<float> memoria(kCantidadRaros), leidos;
  std::vector<float> flujo(kCantidadRaros);
  intptr_t pt = reinterpret_cast<intptr_t>(memoria.data());
  msSetPuntero(reinterpret_cast<intptr_t>(flujo.data()));
  for (int i = 0; i < kCantidadRaros; ++i) {
    writeFloat(&pt, Raro(i));
    msWriteFloat(Raro(i));
  }
  pt = reinterpret_cast<intptr_t>(memoria.data());
  msSetCursor(0);
  for (int i = 0; i < kCantidadRaros; ++i) {
    leidos.push_back(Silenciada(peekFloat(&pt)));
    leidos.push_back(Silenciada(readFloat(&pt)));
    leidos.push_back(Silenciada(msPeekFloat()));
    leidos.push_back(Silenciada(msReadFloat()));
  }
  msSetPuntero(0);
  Escribir(out, "memoria", memoria);
  Escribir(out, "flujo", flujo);
  Escribir(out, "leidos", leidos);
  return out;
}

}  // namespace orvane3::escenario
