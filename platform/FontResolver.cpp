#include "platform/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <stdexcept>

namespace platform {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

FontResolver::FontResolver() : config_(FcInitLoadConfigAndFonts()) {
  if (!config_) throw std::runtime_error("No se pudo cargar la configuración de fuentes.");
}

FontResolver::~FontResolver() { FcConfigDestroy(config_); }

ResolvedFont FontResolver::Resolve(const std::string& family, bool bold, bool italic) {
  const auto key = std::make_tuple(family, bold, italic);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;

  Pattern pattern(FcPatternCreate());
  if (!pattern) throw std::runtime_error("No se pudo preparar la búsqueda de fuentes.");
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config_, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    throw std::runtime_error("No hay ninguna fuente instalada para \"" + family + "\".");
  }
  ResolvedFont font;
  font.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.index);
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  font.bold = weight >= FC_WEIGHT_DEMIBOLD;
  font.italic = slant != FC_SLANT_ROMAN;
  cache_.emplace(key, font);
  return font;
}

}  // namespace platform
