// Finds the font file for a family name through fontconfig. "MS Sans Serif", when not installed,
// is stood in for by DejaVu Sans at 0.82 of the size (8.25 points as 9 pixels, 9.75 as 11), which
// gives the texts laid out for the original the room they had; any other
// family that is not installed falls back to fontconfig's choice, an installed sans serif font.
// Each resolver owns its fontconfig configuration (loading it takes a moment, so share one
// resolver among many surfaces). On Windows the system's font mapper does this itself; the
// resolver tells which face it chose. Not copyable.
#pragma once

#include <map>
#include <string>
#include <tuple>

struct _FcConfig;

namespace platform {

struct ResolvedFont {
  std::string path;     // font file (on Windows the name of the face the system chose)
  int index = 0;        // face within the file
  bool bold = false;    // the face itself is bold
  bool italic = false;  // the face itself is italic or oblique
  double size_scale = 1;  // a stand-in face is drawn at this share of the size asked for
};

class FontResolver {
 public:
  // Loads the system's fontconfig configuration. Throws std::runtime_error (Spanish text) when
  // it cannot be loaded.
  FontResolver();
  ~FontResolver();
  FontResolver(const FontResolver&) = delete;
  FontResolver& operator=(const FontResolver&) = delete;

  // The best installed face for `family` in the given style. Throws std::runtime_error (Spanish
  // text) when fontconfig finds no font at all.
  ResolvedFont Resolve(const std::string& family, bool bold, bool italic);

 private:
  _FcConfig* config_;
  std::map<std::tuple<std::string, bool, bool>, ResolvedFont> cache_;
};

}  // namespace platform
