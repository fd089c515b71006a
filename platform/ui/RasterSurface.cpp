/*
 * Draws in software on a buffer of pixels kept row after row. Drawing calls take coordinates in
 * the current scale, which Unit() turns into twips and a division by 15 into pixels; lines, text
 * and pictures are then clipped to the buffer. Pen position, font and colours come from the base
 * class, and text_ hands back glyph pixels one at a time to be coloured here. ResizeTo alone
 * changes the buffer and its two sides, which must stay in step because pixel indices are worked
 * out from the width.
 */
#include "platform/ui/RasterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Error.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/SystemColors.h"

namespace platform {
namespace {


// Rounds down, not towards zero, so that a point just left of or above the surface stays outside
// it: -1 twip gives pixel -1, and 16 twips give pixel 1. The clamp keeps huge coordinates within
// int32_t, where the cast is defined.
int32_t PixelsOfTwips(float twips) {
  const double px = std::floor(static_cast<double>(twips) / 15.0);
  return static_cast<int32_t>(std::clamp(px, -1e9, 1e9));
}

}  // namespace

RasterSurface::RasterSurface(float width, float height, int32_t hwnd,
                             std::shared_ptr<FontResolver> fonts)
    : hwnd_(hwnd) {
  // Both sides are still 0 here, so no old row is copied and the whole buffer takes BackColor.
  ResizeTo(width, height);
  text_ = std::make_unique<TextRaster>(std::move(fonts));
}

RasterSurface::~RasterSurface() = default;

void RasterSurface::ResizeTo(float width, float height) {
  // The negated form also refuses NaN, for which >= is false.
  if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height)) {
    throw caption::InvalidValueError("tamaño negativo o no finito");
  }
  // Sizes round to the nearest pixel whereas coordinates round down: a side of 23 twips makes 2
  // pixels, but the coordinate 23 lies in pixel 1.
  const auto w = static_cast<int64_t>(std::lround(width / kTwipsPerPixel));
  const auto h = static_cast<int64_t>(std::lround(height / kTwipsPerPixel));
  if (w > kMaxSide || h > kMaxSide) {
    throw caption::InvalidValueError("la superficie no puede pasar de " + std::to_string(kMaxSide) +
                                     " píxeles por lado");
  }
  // Filled aside and moved in last: the copy below still needs the old buffer and its width, and a
  // failed allocation leaves the surface as it was.
  std::vector<uint32_t> next(static_cast<size_t>(w * h), ToPixel(BackColor()));
  // The retained drawing keeps what still fits.
  const int64_t keep_w = std::min<int64_t>(w, width_px_);
  for (int64_t y = 0; y < std::min<int64_t>(h, height_px_); ++y) {
    std::copy_n(pixels_.begin() + y * width_px_, keep_w, next.begin() + y * w);
  }
  pixels_ = std::move(next);
  width_px_ = static_cast<int32_t>(w);
  height_px_ = static_cast<int32_t>(h);
}

int32_t RasterSurface::PixelOf(float units) const { return PixelsOfTwips(units * Unit()); }

// Gives 0, alpha included, outside the surface, so callers may probe past its edges.
uint32_t RasterSurface::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_px_ || y >= height_px_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_px_) + static_cast<size_t>(x)];
}

void RasterSurface::Plot(int32_t x, int32_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= width_px_ || y >= height_px_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_px_) + static_cast<size_t>(x)] = pixel;
}

void RasterSurface::Cls() {
  std::fill(pixels_.begin(), pixels_.end(), ToPixel(BackColor()));
  SetTwipsXY(0, 0);
}

void RasterSurface::Line(float x1, float y1, float x2, float y2, caption::Color color) {
  const uint32_t pixel = ToPixel(color);
  int64_t ax = PixelOf(x1), ay = PixelOf(y1), bx = PixelOf(x2), by = PixelOf(y2);
  if (ay == by) {  // the control's lines are all horizontal or vertical: clip them directly
    if (ay < 0 || ay >= height_px_) return;
    // The ends may come in either order and both are drawn. A line wholly off to one side leaves
    // from above to, and the loop does not run; two equal ends also come here and give one pixel.
    const int64_t from = std::max<int64_t>(std::min(ax, bx), 0);
    const int64_t to = std::min<int64_t>(std::max(ax, bx), width_px_ - 1);
    for (int64_t x = from; x <= to; ++x)
      Plot(static_cast<int32_t>(x), static_cast<int32_t>(ay), pixel);
    return;
  }
  if (ax == bx) {
    if (ax < 0 || ax >= width_px_) return;
    const int64_t from = std::max<int64_t>(std::min(ay, by), 0);
    const int64_t to = std::min<int64_t>(std::max(ay, by), height_px_ - 1);
    for (int64_t y = from; y <= to; ++y)
      Plot(static_cast<int32_t>(ax), static_cast<int32_t>(y), pixel);
    return;
  }
  // Any other line: clipped to the surface first (Liang-Barsky), then Bresenham, so that ends
  // far outside cost nothing.
  if (width_px_ == 0 || height_px_ == 0) return;
  double t0 = 0, t1 = 1;
  const double ddx = static_cast<double>(bx - ax), ddy = static_cast<double>(by - ay);
  // Narrows the visible stretch t0..t1 of the line against one edge: a negative p means the line
  // enters there, a positive one that it leaves. On a surface 10 pixels wide, a line from x = -10
  // to 10 gets t0 = 10/20 and t1 = 19/20, which are columns 0 and 9.
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-ddx, static_cast<double>(ax)) || !clip(ddx, static_cast<double>(width_px_ - 1 - ax)) ||
      !clip(-ddy, static_cast<double>(ay)) ||
      !clip(ddy, static_cast<double>(height_px_ - 1 - ay))) {
    return;
  }
  // The far end is worked out before ax and ay change, since both t values count from the original
  // start.
  const int64_t cx1 = std::llround(static_cast<double>(ax) + t1 * ddx);
  const int64_t cy1 = std::llround(static_cast<double>(ay) + t1 * ddy);
  ax = std::llround(static_cast<double>(ax) + t0 * ddx);
  ay = std::llround(static_cast<double>(ay) + t0 * ddy);
  bx = cx1, by = cy1;
  const int64_t dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
  const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  // dy is negative, so err weighs the two directions against each other, and one pass may step
  // both ways. From (0,0) to (3,1) this plots (0,0), (1,0), (2,1) and (3,1).
  int64_t err = dx + dy;
  for (;;) {
    Plot(static_cast<int32_t>(ax), static_cast<int32_t>(ay), pixel);
    if (ax == bx && ay == by) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, ax += sx;
    if (e2 <= dx) err += dx, ay += sy;
  }
}

TextFont RasterSurface::CurrentFont() const {
  const caption::StdFont& f = *GetFont();
  return {f.Name, f.Size, f.Weight, f.Italic, f.Underline, f.Strikethrough};
}

// The way back from PixelOf: pixels to twips, then to units of the current scale.
float RasterSurface::TextWidth(std::u16string_view text) {
  return static_cast<float>(text_->Width(CurrentFont(), text)) * kTwipsPerPixel / Unit();
}

float RasterSurface::TextHeight(std::u16string_view) {
  return static_cast<float>(text_->Height(CurrentFont())) * kTwipsPerPixel / Unit();
}

void RasterSurface::Print(std::u16string_view text) {
  // Kept in twips, as the pen is, by undoing the division in TextHeight.
  const float line = TextHeight(text) * Unit();
  const int32_t left = PixelsOfTwips(TwipsX());
  const int32_t top = PixelsOfTwips(TwipsY());
  const uint32_t pixel = ToPixel(ForeColor());
  text_->Draw(CurrentFont(), text, [&](int x, int y) {
    const int64_t px = int64_t{left} + x, py = int64_t{top} + y;
    if (px >= 0 && px < width_px_ && py >= 0 && py < height_px_) Plot(static_cast<int32_t>(px), static_cast<int32_t>(py), pixel);
  });
  // Moves the pen to the left edge of the next line, not back under the start of this one. It
  // comes after Draw, so a text that fails to draw leaves the pen where it was.
  SetTwipsXY(0, TwipsY() + line);
}

void RasterSurface::PaintPicture(const caption::StdPicture& picture, float x, float y, float width,
                                 float height) {
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() !=
          static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
    return;
  }
  const int64_t left = PixelOf(x), top = PixelOf(y);
  const int64_t w = std::llround(std::clamp(double{width} * Unit() / 15.0, -1e9, 1e9));
  const int64_t h = std::llround(std::clamp(double{height} * Unit() / 15.0, -1e9, 1e9));
  if (w <= 0 || h <= 0) return;
  // Only the part on the surface is visited.
  const int64_t x_from = std::max<int64_t>(0, left), x_to = std::min<int64_t>(width_px_, left + w);
  const int64_t y_from = std::max<int64_t>(0, top), y_to = std::min<int64_t>(height_px_, top + h);
  for (int64_t py = y_from; py < y_to; ++py) {
    // Picks the nearest source pixel without smoothing. A picture 2 pixels wide drawn over 4 takes
    // source columns 0, 0, 1, 1; as py and px stop before the far edge, the index stays inside the
    // picture.
    const int64_t sy = (py - top) * picture.Height / h;
    for (int64_t px = x_from; px < x_to; ++px) {
      const int64_t sx = (px - left) * picture.Width / w;
      const uint32_t src = picture.Pixels[static_cast<size_t>(sy * picture.Width + sx)];
      const uint32_t a = src >> 24;
      if (a == 0) continue;
      uint32_t& dst = pixels_[static_cast<size_t>(py * width_px_ + px)];
      if (a == 255) {
        dst = src;
        continue;
      }
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // Adding 127 rounds the division to nearest: white at alpha 128 over black gives (255 ×
        // 128 + 127) / 255 = 128. The result is opaque whatever the source alpha.
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      dst = out;
    }
  }
}

caption::PicturePtr RasterSurface::Image() {
  return caption::MakePicture(width_px_, height_px_, pixels_);
}

void RasterSurface::Refresh() {
  if (refresh_listener_) refresh_listener_();
}

void RasterSurface::ComposeOnto(caption::StdPicture& window, int32_t left, int32_t top,
                                int32_t shown_width) const {
  if (window.Pixels.size() !=
      static_cast<size_t>(window.Width) * static_cast<size_t>(window.Height)) {
    return;
  }
  const bool see_through = BackStyle() == caption::kBackStyleTransparent;
  const caption::PicturePtr mask = MaskPicture();
  if (see_through && (!mask || mask->Pixels.size() != static_cast<size_t>(mask->Width) *
                                                          static_cast<size_t>(mask->Height))) {
    return;
  }
  // Alpha is left out on both sides of the comparison, so only the colour of a mask pixel decides.
  const uint32_t mask_rgb = ToPixel(MaskColor()) & 0x00FFFFFFu;
  for (int32_t y = 0; y < height_px_; ++y) {
    const int64_t wy = int64_t{top} + y;
    if (wy < 0 || wy >= window.Height) continue;
    for (int32_t x = 0; x < std::min(width_px_, shown_width); ++x) {
      const int64_t wx = int64_t{left} + x;
      if (wx < 0 || wx >= window.Width) continue;
      if (see_through) {
        // The mask is read at surface coordinates, not window ones; surface pixels beyond its
        // edges are not drawn.
        if (x >= mask->Width || y >= mask->Height) continue;
        const uint32_t m = mask->Pixels[static_cast<size_t>(y) * static_cast<size_t>(mask->Width) +
                                        static_cast<size_t>(x)];
        if ((m & 0x00FFFFFFu) == mask_rgb) continue;
      }
      window.Pixels[static_cast<size_t>(wy * window.Width + wx)] = PixelAt(x, y);
    }
  }
}

void RasterSurface::SavePng(const std::filesystem::path& path) const {
  caption::StdPicture snapshot;
  snapshot.Width = width_px_;
  snapshot.Height = height_px_;
  snapshot.Pixels = pixels_;
  // Qualified because the member of the same name hides the free function.
  platform::SavePng(snapshot, path);
}

}  // namespace platform
