#include "platform/ui/StdPicture.h"

#include <atomic>
#include <cassert>

namespace caption {

PicturePtr MakePicture(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
  assert(width >= 0 && height >= 0);
  assert(pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height));
  // Handles only need to be distinct and positive, like the platform's picture handles.
  static std::atomic<int32_t> next_handle{1};
  auto picture = std::make_shared<StdPicture>();
  picture->Handle = next_handle.fetch_add(1, std::memory_order_relaxed);
  if (picture->Handle <= 0) picture->Handle = 1;  // after 2^31 pictures: stay positive
  picture->Width = width;
  picture->Height = height;
  picture->Pixels = std::move(pixels);
  return picture;
}

}  // namespace caption
