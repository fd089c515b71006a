// Shared fixture of the control's tests: a new control on a recording surface.
#pragma once

#include <gtest/gtest.h>

#include "caption/Caption.h"
#include "testing/RecordingSurface.h"

namespace caption {

class CaptionTest : public ::testing::Test {
 protected:
  CaptionTest() { control.UserControl_InitProperties(); }

  std::vector<SurfaceOp> Lines() const { return surface.ops(SurfaceOp::Kind::kLine); }
  size_t Count(SurfaceOp::Kind kind) const { return surface.ops(kind).size(); }

  RecordingSurface surface{1500, 600};
  Caption control{surface};
};

// A picture of w × h pixels, all opaque red.
inline PicturePtr RedPicture(int32_t w, int32_t h) {
  return MakePicture(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFF0000FFu));
}

}  // namespace caption
