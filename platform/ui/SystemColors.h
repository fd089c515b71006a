// The platform's system colours for the raster surface: the classic 3D palette.
#pragma once

#include <cstdint>

#include "platform/ui/Color.h"

namespace platform {

// The display colour (red in the low byte) of system colour `index`; indices the palette does
// not know are black.
caption::Color ClassicSystemColor(uint8_t index);

// A display colour as an opaque pixel 0xAABBGGRR (alpha 255); a system colour is looked up.
uint32_t ToPixel(caption::Color color);

}  // namespace platform
