// A host surface for tests: it draws nothing, keeps every drawing operation with its arguments
// and colour, and measures text deterministically (every code unit `char_width` twips wide unless
// given its own width, every text `line_height` high).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/SurfaceBase.h"

namespace caption {

struct SurfaceOp {
  enum class Kind {
    kCls,           // color: BackColor
    kLine,          // x1, y1, x2, y2, color
    kPrint,         // x1, y1 (CurrentX, CurrentY), text, color: ForeColor
    kPaintPicture,  // x1, y1, x2 (width), y2 (height), handle
    kScaleMode,     // value
    kSize,          // x2 (width), y2 (height), in twips
    kRefresh,
    kBackStyle,    // value
    kMaskColor,    // color
    kMaskPicture,  // handle (0 for none)
    kImage,        // handle of the snapshot; value: number of operations before it
  };
  Kind kind = Kind::kCls;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = 0;
  std::u16string text{};
  int32_t value = 0;
  int32_t handle = 0;
};

class RecordingSurface : public SurfaceBase {
 public:
  RecordingSurface(float width = 1500, float height = 600);

  void Cls() override;
  void Line(float x1, float y1, float x2, float y2, Color color) override;
  void Print(std::u16string_view text) override;
  float TextWidth(std::u16string_view text) override;
  float TextHeight(std::u16string_view text) override;
  void PaintPicture(const StdPicture& picture, float x, float y, float width,
                    float height) override;
  void SetScaleMode(int16_t mode) override;
  void SetBackStyle(int16_t style) override;
  void SetMaskColor(Color color) override;
  void SetMaskPicture(PicturePtr picture) override;
  PicturePtr Image() override;
  void Refresh() override;
  int32_t hWnd() const override { return 0x1234; }
  void RaiseEvent(const ControlEvent& event) override;

  // Metrics, in twips.
  void set_char_width(float width) { char_width_ = width; }
  void set_char_width(char16_t c, float width) { widths_[c] = width; }
  void set_line_height(float height) { line_height_ = height; }

  const std::vector<SurfaceOp>& ops() const { return ops_; }
  void clear_ops() { ops_.clear(); }
  // Only the operations of one kind.
  std::vector<SurfaceOp> ops(SurfaceOp::Kind kind) const;
  const std::vector<ControlEvent>& raised_events() const { return events_; }

 protected:
  float WidthTwips() const override { return width_; }
  float HeightTwips() const override { return height_; }
  void ResizeTo(float width, float height) override;

 private:
  float width_;
  float height_;
  float char_width_ = 90;    // 6 pixels
  float line_height_ = 195;  // 13 pixels
  std::map<char16_t, float> widths_;
  std::vector<SurfaceOp> ops_;
  std::vector<ControlEvent> events_;
};

}  // namespace caption
