/*
 * Replacing the picture resizes an unstretched element at 15 twips per pixel: 16 pixels become
 * 240.
 */
#include "platform/ui/ImageElement.h"

#include <utility>

namespace caption {

void ImageElement::SetPicture(PicturePtr picture) {
  picture_ = std::move(picture);
  if (!Stretch) {
    Width = picture_ ? static_cast<float>(picture_->Width) * kTwipsPerPixel : 0.0f;
    Height = picture_ ? static_cast<float>(picture_->Height) * kTwipsPerPixel : 0.0f;
  }
}

}  // namespace caption
