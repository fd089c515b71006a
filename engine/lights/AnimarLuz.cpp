#include "engine/lights/AnimarLuz.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/TrigSingle.h"

namespace orvane3 {
namespace {

// Low 8 bits of `v` truncated towards zero. A value that has no 64-bit integer (NaN, infinities,
// huge products of a runaway time step) gives 0, as the original platform's conversion yields its
// "integer indefinite" value there, whose low byte is 0.
uint8_t ByteTruncado(double v) {
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(v));
}

double Tope(double v, double tope) { return v > tope ? tope : v; }

// Angulo reduced by whole turns of 360 while it exceeds 360, giving a value in (0, 360]. Written in
// closed form: subtracting 360 one step at a time is exact (and equal to this) below 2^27, and
// above 2^33 each subtraction would round back to the same value and never end.
float ReducirAngulo(float a) {
  if (!(a > 360.0f)) return a;
  float r = std::fmod(a, 360.0f);
  if (r == 0.0f) r = 360.0f;
  return r;
}

void PasoFundido(Luz& luz, float t) {
  luz.Progreso = static_cast<float>(static_cast<double>(luz.Progreso) + static_cast<double>(t) * 0.001);
  const double p = luz.Progreso;
  luz.rango = ByteTruncado(static_cast<double>(luz.RangoBase) * p);
  luz.RadioPixel = static_cast<int16_t>(luz.rango * 32);
  luz.brillo = ByteTruncado(static_cast<double>(luz.BrilloBase) * p);
}

void PasoParpadeo(Luz& luz, float t) {
  luz.Angulo = ReducirAngulo(
      static_cast<float>(static_cast<double>(luz.Angulo) + static_cast<double>(t) * 0.003));
  float s, c;
  SinCosSingle(luz.Angulo, s, c);
  s = std::fabs(s);
  c = std::fabs(c);

  const int32_t q = luz.RangoBase == 0 ? 0 : 3 / luz.RangoBase;
  const double rango = static_cast<double>(luz.RangoBase) - static_cast<double>(q) * static_cast<double>(s);
  // A base range of 1 would go below 0 once s > 1/3; a range is never negative.
  luz.rango = rango < 0.0 ? 0 : ByteTruncado(rango);
  luz.RadioPixel = static_cast<int16_t>(luz.rango * 32);

  const double bb = luz.BrilloBase;
  luz.brillo = ByteTruncado(Tope(bb + bb * static_cast<double>(c), 127.0));
  const double sd = s;
  luz.R = ByteTruncado(Tope(luz.RBase + luz.RBase * sd, 255.0));
  luz.G = ByteTruncado(Tope(luz.GBase + luz.GBase * sd, 255.0));
  luz.B = ByteTruncado(Tope(luz.BBase + luz.BBase * sd, 255.0));
}

float Arranque() { return static_cast<float>(static_cast<double>(Rand()) / 32767.0 * 0.5); }

uint8_t Atenuado(uint8_t canal) { return static_cast<uint8_t>((canal >> 2) * 3); }

}  // namespace

void IniciarAnimacion(Luz& luz) noexcept {
  luz.Progreso = Arranque();
  luz.Angulo = Arranque();
  if ((luz.tipo & TIPO_ANIMADA) != 0) {
    luz.R = luz.RBase = Atenuado(luz.RInicial);
    luz.G = luz.GBase = Atenuado(luz.GInicial);
    luz.B = luz.BBase = Atenuado(luz.BInicial);
  }
  AvanzarAnimacion(luz, 0.0f);
}

bool AvanzarAnimacion(Luz& luz, float DeltaTimeMS) noexcept {
  if ((luz.tipo & TIPO_ANIMADA) == 0) return false;
  if (luz.Progreso < 1.0f) {
    PasoFundido(luz, DeltaTimeMS);
  } else {
    PasoParpadeo(luz, DeltaTimeMS);
  }
  return true;
}

}  // namespace orvane3
