// The two-colour gradient inside the border, one line every 15 twips (one pixel).
#include <cmath>
#include <cstdlib>
#include <utility>

#include "caption/Caption.h"

namespace caption {
namespace {

struct Components {
  int32_t red, green, blue;
};

// A colour taken as a signed 32-bit number; a system colour is split like any number.
Components Split(Color color) {
  const auto c = static_cast<int32_t>(color);
  // Floor division by 256 and 65536 of a signed number is an arithmetic shift.
  return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

// Nearest integer, halves to even (the current rounding mode is the default one).
int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

double Step(int32_t from, int32_t to, double divisor) {
  const double step = std::abs(from - to) / divisor;
  return to < from ? -step : step;
}

}  // namespace

void Caption::DrawGradient() {
  const float SW = surface_.ScaleWidth();
  const float SH = surface_.ScaleHeight();
  const auto m = static_cast<float>(m_BorderMargin);
  const float GL = m, GT = m, GW = SW - 2 * m, GH = SH - 2 * m;

  Color c1 = m_CaptionGradientStart;
  Color c2 = m_CaptionGradientEnds;
  if (m_CaptionGradientchangeColor) std::swap(c1, c2);
  const Components a = Split(c1);
  const Components b = Split(c2);

  const bool top_to_bottom = m_CaptionGradientTyp == 2;
  const double N = top_to_bottom ? GH + GT : GW + GL;
  // A control no larger than its margin has no room for a gradient; dividing by it would fail.
  if (N == 0) return;

  const double red_step = Step(a.red, b.red, N);
  const double green_step = Step(a.green, b.green, N);
  const float blue_step = static_cast<float>(Step(a.blue, b.blue, N));

  const float extent = top_to_bottom ? GH : GW;
  for (int32_t i = 1; static_cast<float>(i) <= extent; i += 15) {
    const int32_t red = RoundHalfEven(a.red + i * red_step);
    const int32_t green = RoundHalfEven(a.green + i * green_step);
    const int32_t blue = RoundHalfEven(a.blue + i * static_cast<double>(blue_step));
    const Color color = static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
                        (static_cast<Color>(blue) << 16);
    const auto fi = static_cast<float>(i);
    if (top_to_bottom) {
      surface_.Line(GL, GT + fi, GL + GW, GT + fi, color);
    } else {
      surface_.Line(GL + fi, GT, GL + fi, GT + GH, color);
    }
  }
}

}  // namespace caption
