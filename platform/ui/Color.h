// Display colours: red in the low byte, then green, then blue, high byte 0; or, with 0x80 in the
// high byte, the platform's system colour whose index is in the low byte.
#pragma once

#include <cstdint>

namespace caption {

using Color = uint32_t;

constexpr Color kSystemColorFlag = 0x80000000u;

// System colour indices the control uses.
constexpr uint8_t kColorBtnFace = 15;
constexpr uint8_t kColorBtnShadow = 16;
constexpr uint8_t kColor3DHighlight = 20;
constexpr uint8_t kColor3DDkShadow = 21;
constexpr uint8_t kColor3DLight = 22;

constexpr Color SystemColor(uint8_t index) { return kSystemColorFlag | index; }
constexpr bool IsSystemColor(Color c) { return (c & 0xFF000000u) == kSystemColorFlag; }
constexpr Color RGB(uint8_t r, uint8_t g, uint8_t b) {
  return Color{r} | (Color{g} << 8) | (Color{b} << 16);
}
constexpr uint8_t RedOf(Color c) { return c & 0xFF; }
constexpr uint8_t GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Color c) { return (c >> 16) & 0xFF; }

}  // namespace caption
