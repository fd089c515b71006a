// Painting the control: background, gradient, the caption's pieces of text with shadow, outline
// and fill, the picture, the see-through shape and the border.
#include <cmath>
#include <string>

#include "caption/Caption.h"
#include "platform/ui/Error.h"

namespace caption {
namespace {

constexpr Color kShadowColor = 0x808080;
constexpr Color kDisabledOutline = 0x808080;
constexpr Color kDisabledFill = 0xE0E0E0;
// Offsets are in twips; at 15 twips to the pixel the shadow lies 3 pixels away and the outline 1.
constexpr float kShadowOffset = 45;
constexpr float kOutlineOffset = 15;

// Truncation toward zero of a position; a result beyond the Single range is an overflow.
float Trunc(double v) {
  // Positions are computed in double and narrowed only here. Trunc(592.5) is 592 and Trunc(-2.7)
  // is -2, not -3. NaN and infinity are refused as well, and the limit lies just under the largest
  // float, so the cast stays in range.
  const double t = std::trunc(v);
  if (!std::isfinite(t) || std::fabs(t) > 3.4e38) throw OverflowError("posición del texto");
  return static_cast<float>(t);
}

void PrintAt(Surface& surface, std::u16string_view text, float x, float y) {
  surface.SetCurrentX(x);
  surface.SetCurrentY(y);
  surface.Print(text);
}

}  // namespace

// Paints from back to front, so Cls and the gradient must come before the text. Types 0 and 1 make
// one DrawTextRun call even for an empty caption, which still paints the border and picture; types
// 2 and 3 make one call per code unit, so none for an empty caption.
void Caption::Redraw() {
  surface_.Cls();
  if (m_CaptionGradientTyp != 0) DrawGradient();
  const auto X0 = static_cast<float>(m_BorderMargin);
  const auto Y0 = static_cast<float>(m_BorderMargin);
  float Yv = static_cast<float>(m_BorderMargin) + static_cast<float>(m_OutlinePad);
  switch (m_DisplayType) {
    case 0:
      DrawTextRun(m_Caption, X0, Y0);
      break;
    case 1:
      DrawTextRun(std::u16string(m_Caption.rbegin(), m_Caption.rend()), X0, Y0);
      break;
    case 2:
    case 3: {
      // One code unit per line, from the first or from the last.
      const std::u16string order =
          m_DisplayType == 2 ? m_Caption : std::u16string(m_Caption.rbegin(), m_Caption.rend());
      for (char16_t unit : order) {
        const std::u16string c(1, unit);
        // Centres each character by its own width: 90 wide on 1500 gives 750 - 45 = 705.
        // DrawTextRun then adds the picture's width.
        const double x = static_cast<double>(surface_.ScaleWidth()) / 2 -
                         static_cast<double>(surface_.TextWidth(c)) / 2;
        DrawTextRun(c, Trunc(x), Yv);
        Yv += surface_.TextHeight(c);
      }
      break;
    }
    default:
      break;  // background and gradient only
  }
}

// Picks the text position first, then prints shadow, outline and fill in that order, so that each
// layer covers the one before.
void Caption::DrawTextRun(std::u16string_view text, float X, float Y) {
  const Color remembered = surface_.ForeColor();
  DrawBorder();

  const double SW = surface_.ScaleWidth();
  const double SH = surface_.ScaleHeight();
  const double TW = surface_.TextWidth(text);
  const double TH = surface_.TextHeight(text);
  const bool picture = PicturePresent();
  const double PW = picture ? surface_.IconIm().Width : 0.0;
  const double PH = picture ? surface_.IconIm().Height : 0.0;

  float dX = 0, dY = 0;
  if (m_DisplayVertikal) {
    dX = static_cast<float>(X + PW), dY = Y;
  } else {
    const float centred_y = Trunc(SH / 2 - TH / 2);
    switch (m_CaptionAligmend) {
      case 0:
        dX = static_cast<float>(X + PW), dY = centred_y;
        break;
      case 1:
        // Shadowed text is centred in a slightly smaller area to leave room for the shadow. With
        // SW 1500 and TW 270, x is 1455 / 2 - 135 = 592.5, cut to 592, against 615 without a
        // shadow.
        if (m_CaptionShadowed) {
          dX = static_cast<float>(Trunc((SW - 45) / 2 - TW / 2) + PW / 2);
          dY = Trunc((SH - 30) / 2 - TH / 2);
        } else {
          dX = static_cast<float>(Trunc(SW / 2 - TW / 2) + PW / 2), dY = centred_y;
        }
        break;
      case 2:
        if (m_CaptionShadowed) {
          // Right-aligned text ends X before the edge, and a further 45 before it with a shadow:
          // 1500 - 270 - 30 - 45 = 1155 for X 30. The picture's width plays no part here.
          dX = static_cast<float>(Trunc(SW - TW) - X - 45), dY = centred_y - 30;
        } else {
          dX = static_cast<float>(Trunc(SW - TW) - X), dY = centred_y;
        }
        break;
      default:
        dX = static_cast<float>(X + PW), dY = Y;
        break;
    }
  }

  const bool enabled = surface_.Enabled();
  const Color outline = enabled ? m_CaptionOUTColor : kDisabledOutline;
  if (enabled && m_CaptionShadowed) {
    surface_.SetForeColor(kShadowColor);
    // Uses the position before the outline shift below, so under horizontal outlined text the
    // shadow is 30 from the fill instead of 45.
    PrintAt(surface_, text, dX + kShadowOffset, dY + kShadowOffset);
  }
  if (m_CaptionOutlined) {
    // Moves the text in so that the leftmost outline copy falls on the computed position. Vertical
    // text is not moved: its starting Y already includes m_OutlinePad.
    if (!m_DisplayVertikal) dX += kOutlineOffset, dY += kOutlineOffset;
    surface_.SetForeColor(outline);
    constexpr float k = kOutlineOffset;
    // Eight copies surround the centre; the fill printed afterwards covers their middle and leaves
    // a rim.
    const float positions[8][2] = {{-k, -k}, {-k, 0}, {0, -k}, {-k, k},
                                   {k, -k},  {k, 0},  {0, k},  {k, k}};
    for (const auto& p : positions) PrintAt(surface_, text, dX + p[0], dY + p[1]);
  }
  Color fill = m_CaptionTransparent ? surface_.BackColor() : m_CaptionINColor;
  // The disabled colour wins over both choices above.
  if (!enabled) fill = kDisabledFill;
  surface_.SetForeColor(fill);
  PrintAt(surface_, text, dX, dY);

  if (picture) {
    const auto m = static_cast<float>(m_BorderMargin);
    surface_.PaintPicture(*surface_.IconIm().Picture(), m, static_cast<float>(m + SH / 2 - PH / 2),
                          static_cast<float>(PW), static_cast<float>(PH));
  }

  if (m_Transparent) {
    // The image is taken after text and picture are painted, so that the mask contains them. In
    // vertical display each character replaces the mask, and the last one holds the whole column.
    surface_.SetMaskColor(surface_.BackColor());
    surface_.SetMaskPicture(surface_.Image());
    surface_.SetBackStyle(kBackStyleTransparent);
  } else {
    surface_.SetBackStyle(kBackStyleOpaque);
  }
  surface_.SetForeColor(remembered);
  // Drawn again because text or picture may have painted over the first border.
  DrawBorder();
}

}  // namespace caption
