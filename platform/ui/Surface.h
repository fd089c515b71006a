// The host surface of a Caption control: the container's retained drawing surface, its settings,
// its property-change and event services and the inner image element. Positions and sizes are in
// the current ScaleMode's unit: twips (ScaleMode 1, the normal scale; 15 twips per pixel) or
// pixels (ScaleMode 3). Errors are thrown as caption::Error. Not copyable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/ImageElement.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/StdPicture.h"

namespace caption {

// An event that the control raises to its container.
struct ControlEvent {
  enum class Kind { kMouseDown, kMouseMove, kMouseUp, kClick, kDblClick };
  Kind kind = Kind::kClick;
  int16_t Button = 0;
  int16_t Shift = 0;
  float X = 0;
  float Y = 0;
  bool operator==(const ControlEvent&) const = default;
};

constexpr int16_t kScaleTwips = 1;
constexpr int16_t kScalePixels = 3;
constexpr int16_t kBackStyleTransparent = 0;
constexpr int16_t kBackStyleOpaque = 1;

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  virtual ~Surface() = default;

  // Fills the whole surface with BackColor; CurrentX and CurrentY become 0.
  virtual void Cls() = 0;
  // Draws a one-pixel straight line from (x1, y1) to (x2, y2), both ends included, in `color`.
  virtual void Line(float x1, float y1, float x2, float y2, Color color) = 0;
  // Draws the glyphs of `text` (no background) in ForeColor and Font with their top-left corner
  // at (CurrentX, CurrentY); then CurrentX becomes 0 and CurrentY moves down one line.
  virtual void Print(std::u16string_view text) = 0;
  // The extent of `text` in the current Font. The height of any text, the empty one included, is
  // the font's line height.
  virtual float TextWidth(std::u16string_view text) = 0;
  virtual float TextHeight(std::u16string_view text) = 0;
  // Draws `picture` scaled to the rectangle at (x, y) of width × height.
  virtual void PaintPicture(const StdPicture& picture, float x, float y, float width,
                            float height) = 0;

  // Inner size in the current scale.
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
  virtual int16_t ScaleMode() const = 0;
  // REQUIRES nothing; a mode other than 1 or 3 fails with an invalid-value error.
  virtual void SetScaleMode(int16_t mode) = 0;

  virtual float CurrentX() const = 0;
  virtual float CurrentY() const = 0;
  virtual void SetCurrentX(float x) = 0;
  virtual void SetCurrentY(float y) = 0;

  virtual Color ForeColor() const = 0;
  virtual void SetForeColor(Color color) = 0;
  virtual Color BackColor() const = 0;
  virtual void SetBackColor(Color color) = 0;
  // The surface's font object (never null).
  virtual FontPtr GetFont() const = 0;
  // REQUIRES: font is not null (a null font fails with an invalid-value error).
  virtual void SetFont(FontPtr font) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual int16_t MousePointer() const = 0;
  virtual void SetMousePointer(int16_t pointer) = 0;
  virtual PicturePtr MouseIcon() const = 0;
  virtual void SetMouseIcon(PicturePtr icon) = 0;
  virtual int32_t hWnd() const = 0;

  // See-through shape: at BackStyle 0 only the pixels of MaskPicture unlike MaskColor show.
  virtual int16_t BackStyle() const = 0;
  virtual void SetBackStyle(int16_t style) = 0;
  virtual Color MaskColor() const = 0;
  virtual void SetMaskColor(Color color) = 0;
  virtual PicturePtr MaskPicture() const = 0;
  virtual void SetMaskPicture(PicturePtr picture) = 0;
  // A snapshot of the drawing so far (never null).
  virtual PicturePtr Image() = 0;

  // Sets the outer size (in twips, whatever the scale); raises Resize before returning when the
  // size changed. A negative size fails with an invalid-value error.
  virtual void Size(float width, float height) = 0;
  // Repaints the screen from the retained drawing.
  virtual void Refresh() = 0;

  // Tells the container that the property `name` changed, so that its stored form is out of date.
  virtual void PropertyChanged(std::string_view name) = 0;
  virtual std::u16string AmbientDisplayName() const = 0;
  // A fresh copy of the container's font.
  virtual FontPtr AmbientFont() const = 0;
  // Hands `event` to the container's handler of the control's events.
  virtual void RaiseEvent(const ControlEvent& event) = 0;

  // The inner image element.
  virtual ImageElement& IconIm() = 0;

  // Who hears Resize (the control). An empty function removes the listener.
  virtual void SetResizeListener(std::function<void()> listener) = 0;
};

}  // namespace caption
