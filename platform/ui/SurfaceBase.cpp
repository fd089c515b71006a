/*
 * Holds the setters that check their input before storing it, and the calls to the optional resize
 * and event functions.
 */
#include "platform/ui/SurfaceBase.h"

#include <cmath>

#include "platform/ui/Error.h"

namespace caption {

SurfaceBase::SurfaceBase() : font_(std::make_shared<StdFont>()) {}

void SurfaceBase::SetScaleMode(int16_t mode) {
  if (mode != kScaleTwips && mode != kScalePixels) {
    throw InvalidValueError("ScaleMode " + std::to_string(mode) + " (se admiten 1 y 3)");
  }
  scale_mode_ = mode;
}

void SurfaceBase::SetFont(FontPtr font) {
  if (!font) throw InvalidValueError("Font sin objeto");
  font_ = std::move(font);
}

void SurfaceBase::Size(float width, float height) {
  if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height)) {
    throw InvalidValueError("tamaño negativo o no finito");
  }
  // The size is compared as the surface reports it, before and after ResizeTo, so a request that
  // leaves the reported size unchanged calls no listener.
  const float old_w = WidthTwips();
  const float old_h = HeightTwips();
  ResizeTo(width, height);
  if ((WidthTwips() != old_w || HeightTwips() != old_h) && resize_listener_) resize_listener_();
}

void SurfaceBase::RaiseEvent(const ControlEvent& event) {
  if (event_handler_) event_handler_(event);
}

}  // namespace caption
