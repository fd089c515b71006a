// The real host surface of the Caption control: an RGBA pixel buffer drawn in software, needing no
// display, its text on the platform's font engine (TextRaster: SDL2_ttf and fontconfig on Linux,
// GDI on Windows). 15 twips are one pixel; font sizes in points are converted at 96 dots per inch
// (on Linux a stand-in face at its share of the size, see FontResolver); glyphs are drawn without antialiasing so that the see-through shape (every pixel still of
// BackColor) is exact; system colours are the classic 3D palette. Not copyable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/SurfaceBase.h"
#include "platform/ui/TextRaster.h"

namespace platform {

class FontResolver;

class RasterSurface : public caption::SurfaceBase {
 public:
  // A surface of width × height twips (rounded to whole pixels), filled with BackColor. Fonts
  // are found with `fonts` (a resolver of its own is made at the first text when null).
  // Throws caption::Error when the font library cannot start or the size is negative, not
  // finite or larger than kMaxSide pixels.
  RasterSurface(float width, float height, int32_t hwnd = 0,
                std::shared_ptr<FontResolver> fonts = nullptr);
  ~RasterSurface() override;

  void Cls() override;
  void Line(float x1, float y1, float x2, float y2, caption::Color color) override;
  // Fails with a caption::Error when the font cannot be opened or the text cannot be rendered.
  void Print(std::u16string_view text) override;
  float TextWidth(std::u16string_view text) override;
  float TextHeight(std::u16string_view text) override;
  void PaintPicture(const caption::StdPicture& picture, float x, float y, float width,
                    float height) override;
  caption::PicturePtr Image() override;
  // Tells the refresh listener (the window showing the surface), if any.
  void Refresh() override;
  int32_t hWnd() const override { return hwnd_; }

  // Pixels, row after row, each 0xAABBGGRR.
  int32_t pixel_width() const { return width_px_; }
  int32_t pixel_height() const { return height_px_; }
  uint32_t PixelAt(int32_t x, int32_t y) const;
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  // Draws the surface onto `window` (pixels as in a picture) with its top-left pixel at
  // (left, top), the way a window shows the control: every pixel at BackStyle 1; at BackStyle 0
  // only the pixels whose MaskPicture pixel differs from MaskColor (none without a MaskPicture),
  // so that elsewhere what lies behind the control stays visible. Parts outside `window` are cut,
  // and so are the columns from `shown_width` on (a bar drawn to part of its width).
  void ComposeOnto(caption::StdPicture& window, int32_t left, int32_t top,
                   int32_t shown_width = kMaxSide) const;

  // Writes the surface as a PNG file; throws std::runtime_error on failure.
  void SavePng(const std::filesystem::path& path) const;

  void SetRefreshListener(std::function<void()> listener) {
    refresh_listener_ = std::move(listener);
  }

  // The largest side, in pixels, that Size accepts (a control is far smaller; this keeps a
  // bad size from taking all memory).
  static constexpr int32_t kMaxSide = 4096;

 protected:
  float WidthTwips() const override { return static_cast<float>(width_px_) * kTwipsPerPixel; }
  float HeightTwips() const override { return static_cast<float>(height_px_) * kTwipsPerPixel; }
  void ResizeTo(float width, float height) override;

 private:
  // The current Font, as the font engine takes it.
  TextFont CurrentFont() const;
  void Plot(int32_t x, int32_t y, uint32_t pixel);
  // Twips of the current scale to a pixel coordinate.
  int32_t PixelOf(float units) const;

  int32_t width_px_ = 0;
  int32_t height_px_ = 0;
  int32_t hwnd_;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<TextRaster> text_;
  std::function<void()> refresh_listener_;
};

}  // namespace platform
