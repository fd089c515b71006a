// The part of a host surface that is only state: scale, pen position, colours, font, mouse
// settings, see-through settings, the inner image element and the container's services. A
// surface derives from it and adds the drawing. Internally every position is kept in twips.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Surface.h"

namespace caption {

class SurfaceBase : public Surface {
 public:
  static constexpr float kTwipsPerPixel = 15.0f;

  float ScaleWidth() const override { return WidthTwips() / Unit(); }
  float ScaleHeight() const override { return HeightTwips() / Unit(); }
  int16_t ScaleMode() const override { return scale_mode_; }
  void SetScaleMode(int16_t mode) override;

  float CurrentX() const override { return current_x_ / Unit(); }
  float CurrentY() const override { return current_y_ / Unit(); }
  void SetCurrentX(float x) override { current_x_ = x * Unit(); }
  void SetCurrentY(float y) override { current_y_ = y * Unit(); }

  Color ForeColor() const override { return fore_color_; }
  void SetForeColor(Color color) override { fore_color_ = color; }
  Color BackColor() const override { return back_color_; }
  void SetBackColor(Color color) override { back_color_ = color; }
  FontPtr GetFont() const override { return font_; }
  void SetFont(FontPtr font) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  int16_t MousePointer() const override { return mouse_pointer_; }
  void SetMousePointer(int16_t pointer) override { mouse_pointer_ = pointer; }
  PicturePtr MouseIcon() const override { return mouse_icon_; }
  void SetMouseIcon(PicturePtr icon) override { mouse_icon_ = std::move(icon); }

  int16_t BackStyle() const override { return back_style_; }
  void SetBackStyle(int16_t style) override { back_style_ = style; }
  Color MaskColor() const override { return mask_color_; }
  void SetMaskColor(Color color) override { mask_color_ = color; }
  PicturePtr MaskPicture() const override { return mask_picture_; }
  void SetMaskPicture(PicturePtr picture) override { mask_picture_ = std::move(picture); }

  void Size(float width, float height) override;

  void PropertyChanged(std::string_view name) override { changed_.emplace_back(name); }
  std::u16string AmbientDisplayName() const override { return ambient_name_; }
  FontPtr AmbientFont() const override { return std::make_shared<StdFont>(ambient_font_); }
  void RaiseEvent(const ControlEvent& event) override;
  ImageElement& IconIm() override { return icon_im_; }
  void SetResizeListener(std::function<void()> listener) override {
    resize_listener_ = std::move(listener);
  }

  // Container side.
  void SetAmbientDisplayName(std::u16string name) { ambient_name_ = std::move(name); }
  void SetAmbientFont(const StdFont& font) { ambient_font_ = font; }
  // Receives the control's raised events.
  void SetEventHandler(std::function<void(const ControlEvent&)> handler) {
    event_handler_ = std::move(handler);
  }
  // Names passed to PropertyChanged, in order; the container's "stored form changed" record.
  const std::vector<std::string>& changed_properties() const { return changed_; }
  void clear_changed_properties() { changed_.clear(); }

 protected:
  SurfaceBase();
  // Twips per unit of the current scale.
  float Unit() const { return scale_mode_ == kScalePixels ? kTwipsPerPixel : 1.0f; }
  float TwipsX() const { return current_x_; }
  float TwipsY() const { return current_y_; }
  void SetTwipsXY(float x, float y) { current_x_ = x, current_y_ = y; }

  virtual float WidthTwips() const = 0;
  virtual float HeightTwips() const = 0;
  // Takes the new size in twips (already checked non-negative).
  virtual void ResizeTo(float width, float height) = 0;

 private:
  int16_t scale_mode_ = kScaleTwips;
  float current_x_ = 0;
  float current_y_ = 0;
  Color fore_color_ = SystemColor(18);  // button text
  Color back_color_ = SystemColor(kColorBtnFace);
  FontPtr font_;
  bool enabled_ = true;
  int16_t mouse_pointer_ = 0;
  PicturePtr mouse_icon_;
  int16_t back_style_ = kBackStyleOpaque;
  Color mask_color_ = SystemColor(kColorBtnFace);
  PicturePtr mask_picture_;
  ImageElement icon_im_;
  std::u16string ambient_name_ = u"Caption1";
  StdFont ambient_font_;
  std::vector<std::string> changed_;
  std::function<void()> resize_listener_;
  std::function<void(const ControlEvent&)> event_handler_;
};

}  // namespace caption
