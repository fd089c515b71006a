/*
 * Lays out and draws a message box on an in-memory surface, and turns keys and clicks into
 * answers. The constructor does all the measuring: it takes icon and buttons from the style, wraps
 * the text in the surface's own font, cuts what is too high, places the buttons and sizes the
 * surface. Draw paints that fixed layout with the current focus and pressed button. OnKey and the
 * mouse methods change only those two, so a change shows at the next Draw.
 */
#include "platform/ui/ClassicMsgBox.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform/ui/Color.h"
#include "platform/ui/Utf.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/SystemColors.h"

extern const std::span<const std::byte> kIconInformationPng;
extern const std::span<const std::byte> kIconErrorPng;

namespace platform {
namespace {

using caption::SystemColor;

constexpr int kFrame = 2;    // the raised edge around the box
// kFrame + kMargin must stay equal to the header's kIconLeft and kIconTop (13): the layout reckons
// with these two, but Draw paints the icon at those.
constexpr int kMargin = 11;  // between the edge and the contents, and between icon and text
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kTextToButtons = 14;
constexpr int kMinWidth = 120;
constexpr caption::Color kBlack = 0x000000;

caption::StdFont DialogFont() {
  caption::StdFont f;  // the dialog font of the classic look: MS Sans Serif, 8.25 points
  f.Name = "MS Sans Serif";
  f.Size = 8.25;
  return f;
}

// The second half of a UTF-16 pair, which Wrap avoids putting at the start of a line.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

ClassicMsgBox::ClassicMsgBox(std::string_view text, int32_t style, int max_width, int max_height,
                             std::shared_ptr<FontResolver> fonts)
    : surface_(15, 15, 0, std::move(fonts)) {
  surface_.SetScaleMode(caption::kScalePixels);
  surface_.SetFont(std::make_shared<caption::StdFont>(DialogFont()));
  surface_.SetBackColor(SystemColor(caption::kColorBtnFace));
  // Bits 4 to 6 of the style choose the icon, the low four the buttons. Any other icon value shows
  // none, and any button value but Yes/No gives the single "Aceptar".
  if ((style & 0x70) == kMsgBoxInformation) icon_ = LoadPicture(kIconInformationPng, "icon-information.png");
  if ((style & 0x70) == kMsgBoxCritical) icon_ = LoadPicture(kIconErrorPng, "icon-error.png");
  if ((style & 0x0F) == kMsgBoxYesNo) {
    // The order matters: the first button starts with the focus and the last one is Escape's
    // answer.
    buttons_ = {{kMsgBoxYes, u"Sí", 0, 0, kButtonWidth, kButtonHeight},
                {kMsgBoxNo, u"No", 0, 0, kButtonWidth, kButtonHeight}};
  } else {
    buttons_ = {{kMsgBoxOk, u"Aceptar", 0, 0, kButtonWidth, kButtonHeight}};
  }
  line_height_ = static_cast<int>(surface_.TextHeight(u""));
  text_left_ = icon_ ? kFrame + kMargin + kIconSize + kMargin : kFrame + kMargin;
  const int row_width = static_cast<int>(buttons_.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // Everything but the text's lines: the room above and below them and the button row.
  const int fixed_height = 2 * kFrame + 2 * kMargin + kTextToButtons + kButtonHeight;
  // The width that is not text: 56 + 11 + 2 = 69 with an icon, 13 + 11 + 2 = 26 without. For a
  // max_width of 800 and an icon, lines first get 500 - 69 = 431 pixels.
  const int side = text_left_ + kMargin + kFrame;
  // Lines up to five eighths of the screen wide, as the platform's boxes; wider when that is
  // what lets the whole text show.
  Wrap(text, std::max(max_width * 5 / 8 - side, 40));
  if (fixed_height + static_cast<int>(lines_.size()) * line_height_ > max_height) {
    // Wraps again from the start at nearly the full width, 800 - 16 - 69 = 715 pixels in the same
    // example.
    Wrap(text, std::max(max_width - 16 - side, 40));
  }
  // At least one line is kept, even if the box then exceeds max_height; the inner max avoids a
  // division by zero.
  const int room = std::max(1, (max_height - fixed_height) / std::max(line_height_, 1));
  if (static_cast<int>(lines_.size()) > room) {
    lines_.resize(static_cast<size_t>(room));
    // Added before the widths are measured below, so the box makes room for it.
    lines_.back() += u"…";
  }

  int text_width = 0;
  for (const std::u16string& line : lines_) text_width = std::max(text_width, LineWidth(line));
  const int text_height = static_cast<int>(lines_.size()) * line_height_;
  // The row of two buttons is 2 * (75 + 6) - 6 = 156 wide, so a Yes/No box is never narrower than
  // 182.
  width_ = std::max({side + text_width, row_width + 2 * (kFrame + kMargin), kMinWidth});
  const int top = kFrame + kMargin;
  // A short text is centred on the icon, a long one starts at its top.
  text_top_ = icon_ && text_height < kIconSize ? top + (kIconSize - text_height) / 2 : top;
  const int contents_bottom = std::max(text_top_ + text_height, icon_ ? top + kIconSize : 0);
  const int row_top = contents_bottom + kTextToButtons;
  int x = (width_ - row_width) / 2;
  for (Button& b : buttons_) {
    b.x = x;
    b.y = row_top;
    x += kButtonWidth + kButtonGap;
  }
  height_ = row_top + kButtonHeight + kMargin + kFrame;
  // The size is set in twips, 15 to a pixel; the pixel scale must come back afterwards, as all
  // drawing counts in pixels.
  surface_.SetScaleMode(caption::kScaleTwips);
  surface_.Size(static_cast<float>(width_ * 15), static_cast<float>(height_ * 15));
  surface_.SetScaleMode(caption::kScalePixels);
}

int ClassicMsgBox::LineWidth(std::u16string_view line) {
  return static_cast<int>(surface_.TextWidth(line));
}

// Fills each line with as many words as fit. It replaces lines_, so it can run twice, and leaves
// at least one line even for an empty text, which the constructor's lines_.back() needs.
void ClassicMsgBox::Wrap(std::string_view text, int max_text_width) {
  lines_.clear();
  std::u16string all = caption::ToUtf16(text);
  // Without this a CR LF pair would leave a CR at the end of the line.
  std::erase(all, u'\r');
  size_t start = 0;
  for (;;) {  // each paragraph
    const size_t end = std::min(all.find(u'\n', start), all.size());
    std::u16string_view paragraph(all.data() + start, end - start);
    std::u16string line;
    size_t at = 0;
    // The <= lets an empty paragraph run once. Two spaces in a row give an empty word, which keeps
    // both spaces unless the line is still empty.
    while (at <= paragraph.size()) {
      size_t word_end = std::min(paragraph.find(u' ', at), paragraph.size());
      std::u16string_view word = paragraph.substr(at, word_end - at);
      std::u16string longer = line.empty() ? std::u16string(word) : line + u" " + std::u16string(word);
      // The first word is taken however wide it is; the loop below breaks it.
      if (line.empty() || LineWidth(longer) <= max_text_width) {
        line = std::move(longer);
      } else {
        lines_.push_back(std::move(line));
        line = std::u16string(word);
      }
      // A word wider than the box (an address) is broken where it must be.
      while (LineWidth(line) > max_text_width && line.size() > 1) {
        // Grows the piece one unit at a time while it fits. With room for 10 equal letters, a word
        // of 25 gives lines of 10 and 10, and the last 5 stay in `line` for the next word to join.
        size_t fit = 1;
        while (fit < line.size() && LineWidth(std::u16string_view(line).substr(0, fit + 1)) <= max_text_width) ++fit;
        if (fit < line.size() && IsLowSurrogate(line[fit])) --fit;
        // A piece of 0 units would erase nothing and the loop would never end.
        if (fit == 0) fit = 1;
        lines_.push_back(line.substr(0, fit));
        line.erase(0, fit);
      }
      at = word_end + 1;
    }
    lines_.push_back(std::move(line));
    // A text that ends in a line feed comes round once more and adds an empty line.
    if (end >= all.size()) break;
    start = end + 1;
  }
}

// The right and bottom bounds are exclusive: a button at x 10, 75 wide, covers 10 to 84. The gap
// between buttons gives -1.
int ClassicMsgBox::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = buttons_[i];
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return static_cast<int>(i);
  }
  return -1;
}

std::optional<int32_t> ClassicMsgBox::OnKey(Key key) {
  const int n = static_cast<int>(buttons_.size());
  switch (key) {
    case Key::kReturn:
    case Key::kSpace:
      return buttons_[static_cast<size_t>(focus_)].answer;
    case Key::kEscape:
      return EscapeAnswer();
    case Key::kNext:
      focus_ = (focus_ + 1) % n;
      return std::nullopt;
    case Key::kPrevious:
      // Adding n keeps the remainder from going negative: from 0 with two buttons, (0 + 2 - 1) % 2
      // = 1.
      focus_ = (focus_ + n - 1) % n;
      return std::nullopt;
  }
  return std::nullopt;
}

void ClassicMsgBox::OnMouseDown(int x, int y) {
  pressed_ = ButtonAt(x, y);
  // The focus stays here even if the button is then released elsewhere.
  if (pressed_ >= 0) focus_ = pressed_;
}

std::optional<int32_t> ClassicMsgBox::OnMouseUp(int x, int y) {
  const int was = pressed_;
  pressed_ = -1;
  // The test for was >= 0 is needed: a press and a release that both miss the buttons would
  // compare equal as -1.
  if (was >= 0 && ButtonAt(x, y) == was) return buttons_[static_cast<size_t>(was)].answer;
  return std::nullopt;
}

int32_t ClassicMsgBox::EscapeAnswer() const { return buttons_.back().answer; }

void ClassicMsgBox::DrawButton(const Button& b, bool focused, bool pressed) {
  const auto line = [this](int x1, int y1, int x2, int y2, caption::Color c) {
    surface_.Line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), c);
  };
  // These are the last pixels inside the button, hence the - 1.
  int l = b.x, t = b.y, r = b.x + b.width - 1, btm = b.y + b.height - 1;
  if (focused || pressed) {  // the default button's black frame
    line(l, t, r, t, kBlack), line(l, btm, r, btm, kBlack), line(l, t, l, btm, kBlack), line(r, t, r, btm, kBlack);
    // The black frame takes the outermost pixel, so the edges below are drawn one further in.
    ++l, ++t, --r, --btm;
  }
  const caption::Color shadow = SystemColor(caption::kColorBtnShadow);
  if (pressed) {
    line(l, t, r, t, shadow), line(l, btm, r, btm, shadow), line(l, t, l, btm, shadow), line(r, t, r, btm, shadow);
  } else {
    const caption::Color light = SystemColor(caption::kColor3DHighlight);
    const caption::Color dark = SystemColor(caption::kColor3DDkShadow);
    // The light lines stop a pixel early, leaving the top-right and bottom-left corners to the
    // dark ones.
    line(l, t, r - 1, t, light), line(l, t, l, btm - 1, light);
    line(l, btm, r, btm, dark), line(r, t, r, btm, dark);
    line(l + 1, btm - 1, r - 1, btm - 1, shadow), line(r - 1, t + 1, r - 1, btm - 1, shadow);
  }
  const int shift = pressed ? 1 : 0;
  const int tw = LineWidth(b.label);
  surface_.SetForeColor(SystemColor(18));
  // Centred in the whole button, not in the shrunken edges, so that gaining the focus does not
  // move the label; only a press shifts it, by one pixel.
  surface_.SetCurrentX(static_cast<float>(b.x + (b.width - tw) / 2 + shift));
  surface_.SetCurrentY(static_cast<float>(b.y + (b.height - line_height_) / 2 + shift));
  surface_.Print(b.label);
  if (focused) {  // the dotted focus rectangle inside the frame
    const int fl = b.x + 4, ft = b.y + 4, fr = b.x + b.width - 5, fb = b.y + b.height - 5;
    // A line from a point to itself is a single dot, set on every second pixel.
    for (int x = fl; x <= fr; x += 2) line(x, ft, x, ft, kBlack), line(x, fb, x, fb, kBlack);
    for (int y = ft; y <= fb; y += 2) line(fl, y, fl, y, kBlack), line(fr, y, fr, y, kBlack);
  }
}

caption::PicturePtr ClassicMsgBox::Draw() {
  surface_.Cls();
  const auto line = [this](int x1, int y1, int x2, int y2, uint8_t index) {
    surface_.Line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                  SystemColor(index));
  };
  const int r = width_ - 1, b = height_ - 1;
  // The raised edge of a dialog: light outside and highlight inside at the top and left, dark
  // shadow outside and shadow inside at the bottom and right.
  line(0, 0, r - 1, 0, caption::kColor3DLight), line(0, 0, 0, b - 1, caption::kColor3DLight);
  line(1, 1, r - 2, 1, caption::kColor3DHighlight), line(1, 1, 1, b - 2, caption::kColor3DHighlight);
  line(0, b, r, b, caption::kColor3DDkShadow), line(r, 0, r, b, caption::kColor3DDkShadow);
  line(1, b - 1, r - 1, b - 1, caption::kColorBtnShadow), line(r - 1, 1, r - 1, b - 1, caption::kColorBtnShadow);
  if (icon_) {
    surface_.PaintPicture(*icon_, kIconLeft, kIconTop, static_cast<float>(icon_->Width),
                          static_cast<float>(icon_->Height));
  }
  surface_.SetForeColor(SystemColor(18));
  for (size_t i = 0; i < lines_.size(); ++i) {
    surface_.SetCurrentX(static_cast<float>(text_left_));
    surface_.SetCurrentY(static_cast<float>(text_top_ + static_cast<int>(i) * line_height_));
    surface_.Print(lines_[i]);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    DrawButton(buttons_[i], static_cast<int>(i) == focus_, static_cast<int>(i) == pressed_);
  }
  return surface_.Image();
}

}  // namespace platform
