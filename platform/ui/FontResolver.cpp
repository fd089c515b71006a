/*
 * Turns a family name and style into an installed font file by asking fontconfig for its best
 * match. Results are kept in a cache keyed by family, bold and italic, so a repeated request skips
 * the search. A failed search throws before anything is cached.
 */
#include "platform/ui/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <stdexcept>

#include "platform/ui/StandInFaces.h"

namespace platform {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// A font may list several family names, so the loop walks them until fontconfig reports no further
// one. The comparison is exact, including case.
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (std::string_view(reinterpret_cast<const char*>(name)) == family) return true;
  }
  return false;
}

}  // namespace

FontResolver::FontResolver() : config_(FcInitLoadConfigAndFonts()) {
  if (!config_) throw std::runtime_error("No se pudo cargar la configuración de fuentes.");
}

// A constructor that throws never reaches this destructor, so config_ is non-null here.
FontResolver::~FontResolver() { FcConfigDestroy(config_); }

ResolvedFont FontResolver::Resolve(const std::string& family, bool bold, bool italic) {
  const auto key = std::make_tuple(family, bold, italic);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;

  Pattern pattern(FcPatternCreate());
  if (!pattern) throw std::runtime_error("No se pudo preparar la búsqueda de fuentes.");
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  const StandInFace* stand_in = StandIn(family);
  if (stand_in != nullptr) {
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(stand_in->stand_in));
  }
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch, which expects a pattern already completed by
  // the configuration's rules and the defaults.
  FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config_, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    throw std::runtime_error("No hay ninguna fuente instalada para \"" + family + "\".");
  }
  ResolvedFont font;
  // `file` points into `match`, so the path is copied before the pattern is destroyed.
  font.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.index);
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  if (stand_in != nullptr && HasFamily(match.get(), stand_in->stand_in)) font.size_scale = stand_in->size_scale;
  // Reports what the found face is, not what was asked for: a bold request met by a regular face
  // gives false.
  font.bold = weight >= FC_WEIGHT_DEMIBOLD;
  font.italic = slant != FC_SLANT_ROMAN;
  cache_.emplace(key, font);
  return font;
}

}  // namespace platform
