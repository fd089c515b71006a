// A plain transcription of the particle step, kept apart from the library's own code: the tests compare
// the library against it bit for bit, and the benchmarks use it as the baseline. It reads every field
// where the rules use it and computes each sine and cosine where it appears. Every sum and product of
// floating-point values goes through Add and Mul: when both operands are NaNs, the first one written
// comes out, whatever order the compiler gives the operands.
// REQUIRES of its inputs: every truncated value lies in the 32-bit range.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/helpers/Random.h"
#include "engine/helpers/TrigSingle.h"
#include "engine/helpers/Records.h"

namespace orvane3::straightforward {

inline double U() { return orvane3::Rand() / 32767.0; }
// The library's own sine and cosine of a single (the runtimes' differ between platforms).
inline double Sin1(double x) { float s, c; orvane3::SinCosSingle((float)x, s, c); return s; }
inline double Cos1(double x) { float s, c; orvane3::SinCosSingle((float)x, s, c); return c; }
inline int32_t Trunc(double x) { return (int32_t)std::trunc(x); }
inline double Add(double a, double b) { return std::isnan(a) ? a + a : a + b; }
inline double Mul(double a, double b) { return std::isnan(a) ? a * a : a * b; }

inline void Emission(Particle* P, int k, const qvVECTOR2* emmisor, const ParticleStream* s, int32_t tick) {
  float f;
  f = (float)Mul(s->RandomLife, U());
  P->nace = Trunc(Add(tick, Mul(s->life, f)));
  f = (float)Mul(s->RandomLife, U());
  P->muere = Trunc(Add(P->nace, Mul(s->life, Add(f, 1.0))));
  float a = (float)Mul(k, s->trig_factor);
  if (s->tipo & 0x0004) {
    P->spdX = (float)Mul(Sin1(a), s->spdX);
    P->spdY = (float)Mul(Cos1(a), s->spdY);
  } else {
    f = (float)(Mul(Mul(U(), 2.0), s->rnd_x) - s->rnd_x);
    P->spdX = (float)Add(s->spdX, f);
    f = (float)(Mul(Mul(U(), 2.0), s->rnd_y) - s->rnd_y);
    P->spdY = (float)Add(s->spdY, f);
  }
  double AX = s->accX, AY = s->accY;
  if (s->tipo & 0x0200) {
    if (s->tipo & 0x0002) {
      P->accX = (float)Add(Mul(Sin1(a), AX), AX);
      P->accY = (float)(AY - Mul(Cos1(a), AY));
    } else {
      P->accX = (float)Add(Cos1(a), AX);
      P->accY = (float)(AY - Sin1(a));
    }
  } else if (s->tipo & 0x0100) {
    if (s->tipo & 0x0002) {
      P->accX = (float)(AX - Mul(Sin1(a), AX));
      P->accY = (float)Add(Mul(Cos1(a), AY), AY);
    } else {
      P->accX = (float)(AX - Cos1(a));
      P->accY = (float)Add(Sin1(a), AY);
    }
  } else {
    P->accX = s->accX;
    P->accY = s->accY;
  }
  double R = s->VarZ;
  if (s->tipo & 0x4000) {
    P->Pos.x = (float)(emmisor->x - Mul(Mul(Cos1(a), R), s->rnd_x));
    P->Pos.y = (float)Add(Mul(Mul(Sin1(a), R), s->rnd_y), emmisor->y);
  } else if (s->tipo & 0x2000) {
    float w = (float)Mul(Sin1(a), R);
    f = (float)(Mul(Mul(U(), 2.0), w) - w);
    P->Pos.x = (float)Add(emmisor->x, f);
    w = (float)Mul(Cos1(a), R);
    f = (float)(Mul(Mul(U(), 2.0), w) - w);
    P->Pos.y = (float)(emmisor->y - (double)f);
  } else {
    float w = (float)Add(s->rnd_x, R);
    f = (float)(Mul(Mul(U(), 2.0), w) - w);
    P->Pos.x = (float)Add(emmisor->x, f);
    w = (float)Add(s->rnd_y, R);
    f = (float)(Mul(Mul(U(), 2.0), w) - w);
    P->Pos.y = (float)Add(emmisor->y, f);
  }
  double tenth = (double)0.1f;
  f = (float)Add(tenth, Mul(1.0 - tenth, U()));
  P->size = (float)Mul(s->size, f);
  if (P->size < 2.0) P->size = 2.0f;
  P->alpha_factor = (float)(s->alpha_factor - Mul(s->rnd_alpha_factor, U()));
  P->progress_factor = (float)Mul(P->alpha_factor, s->progress_factor);
  P->color = s->StartColor;
}

inline int Update(float MPZ, Particle* pList, PARTVERTEX* vList, float elapsed_time, const qvVECTOR2* emmisor,
                  const ParticleStream* s, const qvVECTOR2* offset_map, int32_t* CantidadAEmitir, int32_t tick) {
  float dt = (float)Mul(elapsed_time, s->mod_timer);
  float ox = (float)Add(s->offset_x, offset_map->x);
  float oy = (float)Add(s->offset_y, offset_map->y);
  if (s->NumOfParticles < 0) return *CantidadAEmitir != 0 ? 0 : -1;
  int n = 0;
  PARTVERTEX* out = vList;
  for (int k = 0; k <= s->NumOfParticles; ++k) {
    Particle* P = &pList[k];
    if (P->muere <= tick) {
      if (*CantidadAEmitir > 0) *CantidadAEmitir -= 1;
      if (*CantidadAEmitir == 0) continue;
      Emission(P, k, emmisor, s, tick);
      continue;
    }
    if (P->nace >= tick) continue;
    int32_t lived = (int32_t)((uint32_t)tick - (uint32_t)P->nace);
    int32_t span = (int32_t)((uint32_t)P->muere - (uint32_t)P->nace);
    float p = (float)((double)lived / (double)span);
    P->progress = p;
    if (s->crece != 0) P->size = (float)Add(P->size, Mul(dt, 5.0));
    if (MPZ < P->size) P->size = MPZ;
    double a = Mul(Mul(-4.0, (double)p - 1.0), p);
    if (s->alpha_coseno != 1) a = Mul(a, P->alpha_factor);
    if (a > 1.0) a = 1.0;
    else if (a < 0.0) a = 0.0;
    P->alpha = (float)a;
    if (s->tipo & 0x0002) {
      const float pi = 3.14159274f;
      P->accX = (float)Add(P->accX, Sin1(Mul(Mul(2.0, pi), p)));
      P->accY = (float)Add(P->accY, Cos1(Mul(Mul(2.0, pi), p)));
    }
    P->spdX = (float)Add(P->spdX, Mul(P->accX, dt));
    P->spdY = (float)Add(P->spdY, Mul(P->accY, dt));
    float sx = P->spdX, sy = P->spdY;
    float h = (float)Mul(Mul(dt, dt), 0.5);
    P->Pos.x = (float)Add(Add(Mul(P->accX, h), Mul(sx, dt)), P->Pos.x);
    P->Pos.y = (float)Add(Add(Mul(h, P->accY), Mul(sy, dt)), P->Pos.y);
    if (s->fricc != 0) {
      float f = (float)Mul(dt, s->fricc);
      if (sx > 0) P->spdX = (sx - (double)f < 0) ? 0.0f : (float)(sx - (double)f);
      else if (sx < 0) P->spdX = (Add(sx, f) > 0) ? 0.0f : (float)Add(sx, f);
      if (sy > 0) P->spdY = (sy - (double)f < 0) ? 0.0f : (float)(sy - (double)f);
      else if (sy < 0) P->spdY = (Add(sy, f) > 0) ? 0.0f : (float)Add(sy, f);
    }
    int b = Trunc(Mul(p, 255.0)) & 255;
    const uint8_t* sc = reinterpret_cast<const uint8_t*>(&s->StartColor);
    const uint8_t* ec = reinterpret_cast<const uint8_t*>(&s->EndColor);
    uint8_t bytes[4];
    for (int c = 0; c < 3; ++c) bytes[c] = (uint8_t)((ec[c] * b + sc[c] * (255 - b)) >> 8);
    bytes[3] = (uint8_t)(Trunc(Mul(255.0, P->alpha)) & 255);
    out->color = (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
                           (uint32_t)bytes[3] << 24);
    out->Tamanio = P->size;
    out->v.x = (float)Add(ox, P->Pos.x);
    out->v.y = (float)Add(P->Pos.y, oy);
    out->v.z = 0.0f;
    if (out->v.x > -P->size && out->v.y > -P->size) {
      ++out;
      ++n;
    }
  }
  int16_t result = (int16_t)n;
  if (*CantidadAEmitir == 0 && result == 0) return -1;
  return result;
}

}  // namespace orvane3::straightforward
