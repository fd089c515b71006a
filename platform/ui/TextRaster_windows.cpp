// Text on GDI: fonts chosen by face name (the system substitutes an installed face for one it
// lacks), glyphs drawn without antialiasing into a DIB section and read back pixel by pixel.
#include "platform/ui/TextRaster.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/ui/Error.h"
#include "platform/ui/FontResolver.h"
#include "platform/os/WindowsText.h"

namespace platform {
namespace {

using caption::Error;
using caption::ErrorCode;

constexpr int kMaxFontPixels = 4096;
constexpr int kMaxTextPixels = 16384;

struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
using FontKey = std::tuple<std::string, int16_t, double, bool, bool, bool>;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

[[noreturn]] void Fail(const std::string& what) { throw Error(ErrorCode::kInvalidPropertyValue, what); }

}  // namespace

struct TextRaster::Engine {
  struct Font {
    FontHandle handle;
    int line_height;
  };
  HDC dc = ::CreateCompatibleDC(nullptr);
  std::shared_ptr<FontResolver> resolver;
  std::map<FontKey, Font> fonts;
  int line_height = 0;  // of the font selected last

  explicit Engine(std::shared_ptr<FontResolver> r) : resolver(std::move(r)) {
    if (dc == nullptr) Fail("No se pudo iniciar el dibujo de textos de Windows.");
  }
  ~Engine() {
    ::DeleteDC(dc);  // before the fonts it may still hold selected
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Selects the font into the DC.
  void Select(const TextFont& f) {
    const double size = std::isfinite(f.size) ? f.size : 0.0;  // a NaN would break the cache's order
    FontKey key{f.name, f.weight, size, f.italic, f.underline, f.strikethrough};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
      double scale = 1;
      try {
        if (!resolver) resolver = std::make_shared<FontResolver>();
        scale = resolver->Resolve(f.name, f.weight >= 600, f.italic).size_scale;
      } catch (const std::exception& e) {
        Fail(e.what());
      }
      const int px = static_cast<int>(std::clamp(std::round(size * 96.0 / 72.0 * scale), 1.0, double{kMaxFontPixels}));
      LOGFONTW font{};
      font.lfHeight = -px;  // the em height, as a size in pixels is everywhere else
      font.lfWeight = f.weight >= 600 ? FW_BOLD : FW_NORMAL;
      font.lfItalic = f.italic;
      font.lfUnderline = f.underline;
      font.lfStrikeOut = f.strikethrough;
      font.lfCharSet = DEFAULT_CHARSET;
      font.lfQuality = NONANTIALIASED_QUALITY;
      const std::wstring face = Widen(f.name).substr(0, LF_FACESIZE - 1);
      std::copy(face.begin(), face.end(), font.lfFaceName);
      FontHandle handle(::CreateFontIndirectW(&font));
      if (!handle) Fail("No se pudo abrir la fuente \"" + f.name + "\".");
      ::SelectObject(dc, handle.get());
      TEXTMETRICW metrics{};
      if (!::GetTextMetricsW(dc, &metrics)) Fail("No se pudo medir la fuente \"" + f.name + "\".");
      int height = metrics.tmHeight;
      if (scale != 1) height = StandInLineHeight(font, px);
      it = fonts.emplace(std::move(key), Font{std::move(handle), height}).first;
    }
    ::SelectObject(dc, it->second.handle.get());
    line_height = it->second.line_height;
  }

  // A stand-in face is laid out as on Linux, where the font engine rounds the line height of the
  // face's design up: its ascent and descent taken at an em of 2048 pixels, where they are the
  // design's own units, scaled to `px`.
  int StandInLineHeight(LOGFONTW font, int px) {
    constexpr int kDesignEm = 2048;
    font.lfHeight = -kDesignEm;
    FontHandle large(::CreateFontIndirectW(&font));
    TEXTMETRICW metrics{};
    const HGDIOBJ previous = ::SelectObject(dc, large.get());
    const bool measured = large && ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    if (!measured) Fail("No se pudo medir la fuente \"" + Narrow(font.lfFaceName) + "\".");
    return static_cast<int>(std::ceil(static_cast<double>(metrics.tmAscent + metrics.tmDescent) * px / kDesignEm));
  }
};

TextRaster::TextRaster(std::shared_ptr<FontResolver> fonts) : engine_(std::make_unique<Engine>(std::move(fonts))) {}
TextRaster::~TextRaster() = default;

int TextRaster::Width(const TextFont& font, std::u16string_view text) {
  if (text.empty()) return 0;
  engine_->Select(font);
  const std::wstring wide = Wide(text);
  SIZE size{};
  if (!::GetTextExtentPoint32W(engine_->dc, wide.c_str(), static_cast<int>(wide.size()), &size)) {
    Fail("No se pudo medir el texto.");
  }
  // GDI's hinting of the stand-in face can leave the last glyph's ink on the last column of its
  // advance, where the font engine on Linux keeps a blank one: the width keeps that column, so
  // that an outline and a shadow fit an auto-sized display on both builds.
  ABC last{};
  if (::GetCharABCWidthsW(engine_->dc, wide.back(), wide.back(), &last) && last.abcC < 1) size.cx += 1 - last.abcC;
  return size.cx;
}

int TextRaster::Height(const TextFont& font) {
  engine_->Select(font);
  return engine_->line_height;
}

void TextRaster::Draw(const TextFont& font, std::u16string_view text, const std::function<void(int, int)>& plot) {
  if (text.empty()) return;
  const int height = Height(font);
  // Room for an italic's overhang past the advance width.
  const int width = std::min(Width(font, text) + height, kMaxTextPixels);
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(engine_->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) Fail("No se pudo dibujar el texto.");
  const HGDIOBJ previous = ::SelectObject(engine_->dc, bitmap);
  std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  engine_->Select(font);
  ::SetBkMode(engine_->dc, TRANSPARENT);
  ::SetTextColor(engine_->dc, RGB(255, 255, 255));
  const std::wstring wide = Wide(text);
  const BOOL drawn = ::TextOutW(engine_->dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
  ::GdiFlush();
  if (drawn) {
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Without antialiasing a pixel is white or untouched; half is the line between them.
        if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFF) >= 0x80) {
          plot(x, y);
        }
      }
    }
  }
  ::SelectObject(engine_->dc, previous);
  ::DeleteObject(bitmap);
  if (!drawn) Fail("No se pudo dibujar el texto.");
}

}  // namespace platform
