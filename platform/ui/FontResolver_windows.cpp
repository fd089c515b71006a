// On Windows the system's font mapper finds the face for a family name: the resolver asks it
// which face it chose, and needs no configuration of its own.
#include "platform/ui/FontResolver.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/ui/StandInFaces.h"
#include "platform/os/WindowsText.h"

namespace platform {

FontResolver::FontResolver() : config_(nullptr) {}
FontResolver::~FontResolver() = default;

ResolvedFont FontResolver::Resolve(const std::string& family, bool bold, bool italic) {
  const auto key = std::make_tuple(family, bold, italic);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  LOGFONTW wanted{};
  wanted.lfHeight = -11;
  wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  wanted.lfItalic = italic;
  wanted.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = Widen(family).substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), wanted.lfFaceName);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HFONT font = ::CreateFontIndirectW(&wanted);
  if (dc == nullptr || font == nullptr) {
    if (font != nullptr) ::DeleteObject(font);
    if (dc != nullptr) ::DeleteDC(dc);
    throw std::runtime_error("No se encontró ninguna fuente para \"" + family + "\".");
  }
  const HGDIOBJ previous = ::SelectObject(dc, font);
  wchar_t chosen[LF_FACESIZE] = {};
  const int length = ::GetTextFaceW(dc, LF_FACESIZE, chosen);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::DeleteDC(dc);
  ResolvedFont resolved;
  // No file: the face the mapper chose, by name.
  resolved.path = length > 0 ? Narrow(std::wstring_view(chosen)) : family;
  resolved.bold = metrics.tmWeight >= FW_SEMIBOLD;
  resolved.italic = metrics.tmItalic != 0;
  // The mapper's stand-in for a missing family of the original (Wine's, for one) is drawn at the
  // same share of the size as on Linux, so that the texts fit their displays.
  if (const StandInFace* stand_in = StandIn(family);
      stand_in != nullptr && EqualsIgnoringCase(resolved.path, stand_in->stand_in)) {
    resolved.size_scale = stand_in->size_scale;
  }
  cache_.emplace(key, resolved);
  return resolved;
}

}  // namespace platform
