// The inner image element `IconIm` of the control's container: it holds the control's picture.
// The control paints the picture itself, so the element is never shown on its own; it keeps the
// picture, its place and its mouse settings. Positions and sizes in twips.
#pragma once

#include <cstdint>

#include "platform/ui/StdPicture.h"

namespace caption {

class ImageElement {
 public:
  static constexpr float kTwipsPerPixel = 15.0f;

  // The held picture, or null for none.
  const PicturePtr& Picture() const { return picture_; }
  // Holds `picture` (null for none). Not stretched, the element takes the picture's natural size
  // (0 × 0 for none).
  void SetPicture(PicturePtr picture);

  float Left = 0;
  float Top = 0;
  float Width = 0;
  float Height = 0;
  bool Stretch = false;
  int16_t MousePointer = 0;
  PicturePtr MouseIcon;

  // Repaints the element. It is not shown by itself, so this only counts.
  void Refresh() { ++refresh_count_; }
  int refresh_count() const { return refresh_count_; }

 private:
  PicturePtr picture_;
  int refresh_count_ = 0;
};

}  // namespace caption
