// Faces that stand in for the families of the original platform where those are not installed, on
// every platform's font engine.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {

// The face that takes the place of a family of the original platform when that family is not
// installed, and the share of the size it is drawn at: the texts laid out for the original must
// fit their displays with outline and shadow, and the usual sans serif is too wide for them.
struct StandInFace {
  std::string_view family;  // lower case
  const char* stand_in;
  double size_scale;
};
inline constexpr StandInFace kStandIns[] = {{"ms sans serif", "DejaVu Sans", 0.82}};

inline const StandInFace* StandIn(std::string_view family) {
  for (const StandInFace& f : kStandIns) {
    if (family.size() == f.family.size() &&
        std::equal(family.begin(), family.end(), f.family.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return &f;
    }
  }
  return nullptr;
}

}  // namespace platform
