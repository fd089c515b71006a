// Text of the raster surface on the platform's font engine: a font chosen by family name, size and
// style, text measured and drawn one bit per pixel (no antialiasing), so that the see-through shape
// of a control (every pixel still of BackColor) is exact. Sizes in points are taken at 96 dots per
// inch. Every method throws caption::Error (Spanish text) when the font engine fails. Not copyable.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class FontResolver;

struct TextFont {
  std::string name;
  double size = 8.25;  // points
  int16_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

class TextRaster {
 public:
  // `fonts` finds font files where the engine needs that (made at the first text when null).
  explicit TextRaster(std::shared_ptr<FontResolver> fonts = nullptr);
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // The width of `text` in `font`, in pixels.
  int Width(const TextFont& font, std::u16string_view text);
  // The height of a line of `font`, in pixels.
  int Height(const TextFont& font);
  // Calls `plot` with every pixel of the glyphs of `text`, (0, 0) being the top-left corner of
  // its line.
  void Draw(const TextFont& font, std::u16string_view text, const std::function<void(int x, int y)>& plot);

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace platform
