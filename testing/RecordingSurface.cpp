#include "testing/RecordingSurface.h"

namespace caption {

RecordingSurface::RecordingSurface(float width, float height) : width_(width), height_(height) {}

void RecordingSurface::Cls() {
  SetTwipsXY(0, 0);
  ops_.push_back({.kind = SurfaceOp::Kind::kCls, .color = BackColor()});
}

void RecordingSurface::Line(float x1, float y1, float x2, float y2, Color color) {
  ops_.push_back(
      {.kind = SurfaceOp::Kind::kLine, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .color = color});
}

void RecordingSurface::Print(std::u16string_view text) {
  ops_.push_back({.kind = SurfaceOp::Kind::kPrint,
                  .x1 = CurrentX(),
                  .y1 = CurrentY(),
                  .color = ForeColor(),
                  .text = std::u16string(text)});
  SetTwipsXY(0, TwipsY() + line_height_);
}

float RecordingSurface::TextWidth(std::u16string_view text) {
  float width = 0;
  for (char16_t c : text) {
    auto it = widths_.find(c);
    width += it == widths_.end() ? char_width_ : it->second;
  }
  return width / Unit();
}

float RecordingSurface::TextHeight(std::u16string_view) { return line_height_ / Unit(); }

void RecordingSurface::PaintPicture(const StdPicture& picture, float x, float y, float width,
                                    float height) {
  ops_.push_back({.kind = SurfaceOp::Kind::kPaintPicture,
                  .x1 = x,
                  .y1 = y,
                  .x2 = width,
                  .y2 = height,
                  .handle = picture.Handle});
}

void RecordingSurface::SetScaleMode(int16_t mode) {
  SurfaceBase::SetScaleMode(mode);
  ops_.push_back({.kind = SurfaceOp::Kind::kScaleMode, .value = mode});
}

void RecordingSurface::SetBackStyle(int16_t style) {
  SurfaceBase::SetBackStyle(style);
  ops_.push_back({.kind = SurfaceOp::Kind::kBackStyle, .value = style});
}

void RecordingSurface::SetMaskColor(Color color) {
  SurfaceBase::SetMaskColor(color);
  ops_.push_back({.kind = SurfaceOp::Kind::kMaskColor, .color = color});
}

void RecordingSurface::SetMaskPicture(PicturePtr picture) {
  const int32_t handle = picture ? picture->Handle : 0;
  SurfaceBase::SetMaskPicture(std::move(picture));
  ops_.push_back({.kind = SurfaceOp::Kind::kMaskPicture, .handle = handle});
}

PicturePtr RecordingSurface::Image() {
  // An empty snapshot (0 x 0): what it shows is the recorded operations before it.
  auto picture = MakePicture(0, 0, {});
  ops_.push_back({.kind = SurfaceOp::Kind::kImage,
                  .value = static_cast<int32_t>(ops_.size()),
                  .handle = picture->Handle});
  return picture;
}

void RecordingSurface::Refresh() { ops_.push_back({.kind = SurfaceOp::Kind::kRefresh}); }

void RecordingSurface::RaiseEvent(const ControlEvent& event) {
  events_.push_back(event);
  SurfaceBase::RaiseEvent(event);
}

void RecordingSurface::ResizeTo(float width, float height) {
  width_ = width;
  height_ = height;
  ops_.push_back({.kind = SurfaceOp::Kind::kSize, .x2 = width, .y2 = height});
}

std::vector<SurfaceOp> RecordingSurface::ops(SurfaceOp::Kind kind) const {
  std::vector<SurfaceOp> out;
  for (const auto& op : ops_) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

}  // namespace caption
