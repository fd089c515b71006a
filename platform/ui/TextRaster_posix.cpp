// Text on SDL2_ttf, with fonts found by family name through fontconfig.
#include "platform/ui/TextRaster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/ui/Error.h"
#include "platform/ui/Utf.h"
#include "platform/ui/FontResolver.h"

namespace platform {
namespace {

using caption::Error;
using caption::ErrorCode;

constexpr int kMaxFontPixels = 4096;

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;
using FontKey = std::tuple<std::string, int16_t, double, bool, bool, bool, bool>;

}  // namespace

// Owns the font library's start and stop and a cache of opened fonts that lives as long as the
// raster.
struct TextRaster::Engine {
  std::shared_ptr<FontResolver> resolver;
  std::map<FontKey, FontHandle> fonts;

  explicit Engine(std::shared_ptr<FontResolver> r) : resolver(std::move(r)) {
    // TTF_Init counts its users, so every surface starts and stops it once.
    if (TTF_Init() != 0) {
      // Throwing from the constructor skips ~Engine, so a failed TTF_Init is not paired with a
      // TTF_Quit.
      throw Error(ErrorCode::kInvalidPropertyValue,
                  std::string("No se pudo iniciar la biblioteca de fuentes: ") + TTF_GetError());
    }
  }
  ~Engine() {
    fonts.clear();  // before the library stops
    TTF_Quit();
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Returns the cached font for this request or opens and caches it. The pointer is borrowed: the
  // cache keeps ownership and evicts nothing before the engine is destroyed, so callers must not
  // close it.
  TTF_Font* Open(const TextFont& f) {
    const bool bold = f.weight >= 600;
    const double size = std::isfinite(f.size) ? f.size : 0.0;  // a NaN would break the cache's order
    // Style is set on the TTF_Font itself, so each combination needs its own handle; sharing one
    // between plain and underlined text would let one request restyle the other.
    FontKey key{f.name, f.weight, size, bold, f.italic, f.underline, f.strikethrough};
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();

    ResolvedFont resolved;
    try {
      // The resolver is made here, inside the try, so that a failure to construct it also reaches
      // the caller as an Error.
      if (!resolver) resolver = std::make_shared<FontResolver>();
      resolved = resolver->Resolve(f.name, bold, f.italic);
    } catch (const std::exception& e) {
      throw Error(ErrorCode::kInvalidPropertyValue, e.what());
    }
    // Points to pixels at 96 dots per inch: 8.25 * 96 / 72 = 11 pixels when size_scale is 1.
    const double px_exact = std::round(size * 96.0 / 72.0 * resolved.size_scale);
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. A zero, negative or non-finite size ends up as 1 pixel.
    const int px = static_cast<int>(std::clamp(px_exact, 1.0, double{kMaxFontPixels}));
    FontHandle font(TTF_OpenFontIndex(resolved.path.c_str(), px, resolved.index));
    if (!font) {
      throw Error(ErrorCode::kInvalidPropertyValue,
                  "No se pudo abrir la fuente \"" + resolved.path + "\": " + TTF_GetError());
    }
    int style = TTF_STYLE_NORMAL;
    if (bold && !resolved.bold) style |= TTF_STYLE_BOLD;  // no bold face: embolden
    if (f.italic && !resolved.italic) style |= TTF_STYLE_ITALIC;
    if (f.underline) style |= TTF_STYLE_UNDERLINE;
    if (f.strikethrough) style |= TTF_STYLE_STRIKETHROUGH;
    TTF_SetFontStyle(font.get(), style);
    TTF_SetFontHinting(font.get(), TTF_HINTING_MONO);
    TTF_Font* raw = font.get();
    // Only a fully opened and styled font enters the cache, so a failed request is tried again
    // next time. The raw pointer is taken first because the move empties `font`.
    fonts.emplace(std::move(key), std::move(font));
    return raw;
  }
};

TextRaster::TextRaster(std::shared_ptr<FontResolver> fonts) : engine_(std::make_unique<Engine>(std::move(fonts))) {}
TextRaster::~TextRaster() = default;

int TextRaster::Width(const TextFont& font, std::u16string_view text) {
  if (text.empty()) return 0;
  const std::string utf8 = caption::ToUtf8(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(engine_->Open(font), utf8.c_str(), &w, &h) != 0) {
    throw Error(ErrorCode::kInvalidPropertyValue, std::string("No se pudo medir el texto: ") + TTF_GetError());
  }
  return w;
}

int TextRaster::Height(const TextFont& font) { return TTF_FontHeight(engine_->Open(font)); }

void TextRaster::Draw(const TextFont& font, std::u16string_view text, const std::function<void(int, int)>& plot) {
  std::string utf8 = caption::ToUtf8(text);
  // A NUL would end the text early; the font has no glyph for it anyway.
  std::replace(utf8.begin(), utf8.end(), '\0', ' ');
  // SDL_ttf treats text of zero width as an error, which would throw below.
  if (utf8.empty()) return;
  // Solid rendering: one bit per pixel, no antialiasing; index 0 is the background.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> glyphs(
      TTF_RenderUTF8_Solid(engine_->Open(font), utf8.c_str(), SDL_Color{255, 255, 255, 255}));
  if (!glyphs) {
    throw Error(ErrorCode::kInvalidPropertyValue, std::string("No se pudo dibujar el texto: ") + TTF_GetError());
  }
  SDL_LockSurface(glyphs.get());
  const auto* rows = static_cast<const uint8_t*>(glyphs->pixels);
  for (int y = 0; y < glyphs->h; ++y) {
    for (int x = 0; x < glyphs->w; ++x) {
      // Rows are `pitch` bytes apart, which can exceed the width because of padding, so the offset
      // uses pitch and not w.
      if (rows[static_cast<ptrdiff_t>(y) * glyphs->pitch + x] != 0) plot(x, y);
    }
  }
  SDL_UnlockSurface(glyphs.get());
}

}  // namespace platform
