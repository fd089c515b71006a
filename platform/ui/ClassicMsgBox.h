// A message box drawn in the classic look, in memory: the raised grey box, the information or
// error icon, the whole text in the dialog font (wrapped at word boundaries to the width it may
// take), and the buttons "Sí" / "No" or "Aceptar", the focused one framed. Also what keys and
// mouse clicks do to it. The window that shows it lives with the platform's window; this part
// needs no display. Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/StdPicture.h"
#include "platform/ui/RasterSurface.h"

namespace platform {

class FontResolver;

class ClassicMsgBox {
 public:
  struct Button {
    int32_t answer;  // kMsgBoxYes, kMsgBoxNo or kMsgBoxOk
    std::u16string label;
    int x, y, width, height;  // pixels in the box
  };
  enum class Key { kReturn, kEscape, kSpace, kNext, kPrevious };

  // Lays out `text` (UTF-8) with the buttons and icon of `style`, the box no wider than
  // `max_width` and no higher than `max_height` pixels where the text allows (lines that do not
  // fit even at the widest are cut, the last one ending in "…"). The first button has the focus.
  // Throws caption::Error when the fonts cannot be opened.
  ClassicMsgBox(std::string_view text, int32_t style, int max_width, int max_height,
                std::shared_ptr<FontResolver> fonts = nullptr);
  ClassicMsgBox(const ClassicMsgBox&) = delete;
  ClassicMsgBox& operator=(const ClassicMsgBox&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::u16string>& lines() const { return lines_; }
  const std::vector<Button>& buttons() const { return buttons_; }
  int focus() const { return focus_; }
  // Where the text's first line starts and how far apart lines are, in pixels.
  int text_left() const { return text_left_; }
  int text_top() const { return text_top_; }
  int line_height() const { return line_height_; }
  // The icon's top-left corner; no icon when the style asks for none.
  bool has_icon() const { return icon_ != nullptr; }
  int icon_left() const { return kIconLeft; }
  int icon_top() const { return kIconTop; }
  // The width in pixels that `line` takes in the box's font.
  int LineWidth(std::u16string_view line);

  // A key: Return and Space press the focused button, Escape the No button (the only one of an
  // OK box); Tab and the arrows move the focus. Returns the answer when the box is done.
  std::optional<int32_t> OnKey(Key key);
  // The left mouse button went down or up at (x, y): a button pressed and released over itself
  // is the answer.
  void OnMouseDown(int x, int y);
  std::optional<int32_t> OnMouseUp(int x, int y);
  // The answer of a box closed by the window system: Escape's.
  int32_t EscapeAnswer() const;

  // The box as it looks now (pixels 0xAABBGGRR, width() x height()).
  caption::PicturePtr Draw();

 private:
  static constexpr int kIconLeft = 13;
  static constexpr int kIconTop = 13;

  int ButtonAt(int x, int y) const;
  void Wrap(std::string_view text, int max_text_width);
  void DrawButton(const Button& b, bool focused, bool pressed);

  RasterSurface surface_;
  caption::PicturePtr icon_;
  std::vector<std::u16string> lines_;
  std::vector<Button> buttons_;
  int focus_ = 0;
  int pressed_ = -1;
  int width_ = 0, height_ = 0;
  int text_left_ = 0, text_top_ = 0, line_height_ = 0;
};

}  // namespace platform
