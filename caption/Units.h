// Lengths: the control works in twips (1440 per inch, 15 per pixel); a window's stored sizes
// ("_extentx", "_extenty") are in hundredths of a millimetre (2540 per inch).
#pragma once

#include <cmath>
#include <cstdint>

namespace caption {

// Hundredths of a millimetre to twips, to the nearest twip (6588 gives 3735).
inline float HimetricToTwips(int64_t himetric) {
  return static_cast<float>(std::round(static_cast<double>(himetric) * 1440.0 / 2540.0));
}

// Twips to hundredths of a millimetre, to the nearest one.
inline int64_t TwipsToHimetric(double twips) {
  return static_cast<int64_t>(std::llround(twips * 2540.0 / 1440.0));
}

}  // namespace caption
