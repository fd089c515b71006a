// A picture: a handle (0 means no picture), a size in pixels and its pixels, row after row, each
// 0xAABBGGRR (red in the low byte as in a display colour, alpha in the high byte; 255 opaque).
// Plain data, so that the control and its stored form need no drawing library.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace caption {

struct StdPicture {
  int32_t Handle = 0;
  int32_t Width = 0;   // pixels
  int32_t Height = 0;  // pixels
  std::vector<uint32_t> Pixels;

  // Same size and pixels; the handle is an identity and does not take part.
  bool SameImage(const StdPicture& other) const {
    return Width == other.Width && Height == other.Height && Pixels == other.Pixels;
  }
};

using PicturePtr = std::shared_ptr<const StdPicture>;

// A picture of `width` × `height` pixels with a fresh handle greater than 0.
// REQUIRES: width, height >= 0 and pixels.size() == width * height.
PicturePtr MakePicture(int32_t width, int32_t height, std::vector<uint32_t> pixels);

// True when `picture` is present: not null and its handle greater than 0.
inline bool HasPicture(const PicturePtr& picture) { return picture && picture->Handle > 0; }

}  // namespace caption
