/*
 * Assigns the control's properties, sets the defaults of a new control and hands mouse events on
 * to the container. A setter stores its value here or on the surface, announces it with
 * PropertyChanged, then refits where the content size may change and repaints where the look does.
 * That order matters: FitToContent and Redraw read the stored values, and Redraw places text by
 * the fitted size. A resize made by the fit comes back through the surface's listener, where
 * m_SizingInProgress holds off the repaint.
 */
#include "caption/Caption.h"

#include <limits>
#include <utility>

#include "platform/ui/Error.h"

namespace caption {

// The listener captures this, so the object must stay at one address for as long as it is
// registered; the deleted copy operations in the header help to keep that true.
Caption::Caption(Surface& surface) : surface_(surface), m_Caption(surface.AmbientDisplayName()) {
  surface_.SetResizeListener([this] { UserControl_Resize(); });
}

// Unregisters the lambda first, because a resize after destruction would otherwise call into a
// dead object.
Caption::~Caption() { surface_.SetResizeListener(nullptr); }

// --- Properties ---------------------------------------------------------------------------

void Caption::LetCaption(std::u16string New_Caption) {
  m_Caption = std::move(New_Caption);
  surface_.PropertyChanged("Caption");
  FitToContent();
  Redraw();
}

void Caption::LetBorders(int32_t New_Borders) {
  m_Borders = New_Borders;
  // Must come before FitToContent, which adds the margin twice to each dimension: going from style
  // 0 to style 1 (margin 30) widens a fitted control by 60.
  UpdateBorderMargin();
  surface_.PropertyChanged("Borders");
  DrawBorder();
  FitToContent();
  // Repaints once at the final size. The resize raised inside FitToContent did not repaint, and
  // the border just drawn used the old size.
  UserControl_Resize();
}

void Caption::LetTransparent(bool New_Transparent) {
  m_Transparent = New_Transparent;
  surface_.PropertyChanged("Transparent");
  UserControl_Resize();
}

void Caption::LetAutoSize(bool New_AutoSize) {
  m_AutoSize = New_AutoSize;
  surface_.PropertyChanged("AutoSize");
  // Switching AutoSize off leaves the control at its present size, since FitToContent then only
  // measures and returns.
  FitToContent();
  Redraw();
}

void Caption::SetFont(FontPtr New_Font) {
  surface_.SetFont(std::move(New_Font));
  surface_.PropertyChanged("Font");
  FitToContent();
  Redraw();
}

void Caption::LetCaptionINColor(Color New_CaptionINColor) {
  m_CaptionINColor = New_CaptionINColor;
  surface_.PropertyChanged("CaptionINColor");
  // DrawTextRun saves and restores ForeColor around its own colours, so the value set here
  // outlasts the repaint.
  surface_.SetForeColor(New_CaptionINColor);
  Redraw();
}

void Caption::LetCaptionOUTColor(Color New_CaptionOUTColor) {
  m_CaptionOUTColor = New_CaptionOUTColor;
  surface_.PropertyChanged("CaptionOUTColor");
  Redraw();
}

void Caption::LetCaptionTransparent(bool New_CaptionTransparent) {
  m_CaptionTransparent = New_CaptionTransparent;
  surface_.PropertyChanged("CaptionTransparent");
  Redraw();
}

void Caption::LetCaptionOutlined(bool New_CaptionOutlined) {
  m_CaptionOutlined = New_CaptionOutlined;
  surface_.PropertyChanged("CaptionOutlined");
  // The outline reaches 15 twips to either side of the text, hence 30 in total. The pad must
  // change before the refit that adds it.
  m_OutlinePad = New_CaptionOutlined ? 30 : 0;
  // Losing the outline keeps the size until the next refit.
  if (New_CaptionOutlined) FitToContent();
  Redraw();
}

void Caption::LetBackColor(Color New_BackColor) {
  surface_.SetBackColor(New_BackColor);
  surface_.PropertyChanged("BackColor");
  Redraw();
}

void Caption::LetEnabled(bool New_Enabled) {
  surface_.SetEnabled(New_Enabled);
  surface_.PropertyChanged("Enabled");
  Redraw();
}

void Caption::LetDisplayVertikal(bool New_DisplayVertikal) {
  m_DisplayVertikal = New_DisplayVertikal;
  surface_.PropertyChanged("DisplayVertikal");
  // Clears the measures of the former orientation; FitToContent below computes them again, or
  // leaves both 0 for horizontal text.
  ResetVerticalMeasures();
  if (New_DisplayVertikal) {
    // Keeps the reading direction while changing the orientation: 0 pairs with 2 (first to last)
    // and 1 with 3 (reversed). Any other type stays as it is.
    if (m_DisplayType == 0)
      LetDisplayType(2);
    else if (m_DisplayType == 1)
      LetDisplayType(3);
  } else {
    if (m_DisplayType == 2)
      LetDisplayType(0);
    else if (m_DisplayType == 3)
      LetDisplayType(1);
  }
  FitToContent();
  Redraw();
}

void Caption::LetDisplayType(int32_t New_DisplayType) {
  // Must be stored before LetDisplayVertikal is called, since the two setters call each other.
  // From horizontal, type 2 is stored, LetDisplayVertikal(true) finds neither 0 nor 1 and does not
  // call back, so the recursion ends after one step. Storing later would let it replace the
  // requested type with the partner of the old one.
  m_DisplayType = New_DisplayType;
  surface_.PropertyChanged("DisplayType");
  if (m_DisplayVertikal && (New_DisplayType == 0 || New_DisplayType == 1)) {
    LetDisplayVertikal(false);
    ResetVerticalMeasures();
  }
  // Types outside 0 to 3 match neither test and leave the orientation alone.
  if (!m_DisplayVertikal && (New_DisplayType == 2 || New_DisplayType == 3)) {
    LetDisplayVertikal(true);
    ResetVerticalMeasures();
  }
  FitToContent();
  Redraw();
}

void Caption::SetMouseIcon(PicturePtr New_MouseIcon) {
  surface_.SetMouseIcon(std::move(New_MouseIcon));
  surface_.PropertyChanged("MouseIcon");
  // Mirrors the surface's icon on the image element, so that the pointer looks the same over the
  // picture as over the rest of the control.
  surface_.IconIm().MouseIcon = surface_.MouseIcon();
}

void Caption::LetMousePointer(int32_t New_MousePointer) {
  // The range is checked before the cast, which would otherwise turn 40000 into another 16-bit
  // value and store it without an error.
  if (New_MousePointer < std::numeric_limits<int16_t>::min() ||
      New_MousePointer > std::numeric_limits<int16_t>::max()) {
    throw OverflowError("MousePointer " + std::to_string(New_MousePointer) + " no cabe en 16 bits");
  }
  surface_.SetMousePointer(static_cast<int16_t>(New_MousePointer));
  surface_.PropertyChanged("MousePointer");
  surface_.IconIm().MousePointer = surface_.MousePointer();
}

void Caption::LetCaptionGradientStart(Color New_CaptionGradientStart) {
  m_CaptionGradientStart = New_CaptionGradientStart;
  surface_.PropertyChanged("CaptionGradientStart");
  Redraw();
}

void Caption::LetCaptionGradientEnds(Color New_CaptionGradientEnds) {
  m_CaptionGradientEnds = New_CaptionGradientEnds;
  surface_.PropertyChanged("CaptionGradientEnds");
  Redraw();
}

void Caption::LetCaptionGradientchangeColor(bool New_CaptionGradientchangeColor) {
  m_CaptionGradientchangeColor = New_CaptionGradientchangeColor;
  surface_.PropertyChanged("CaptionGradientchangeColor");
  Redraw();
}

void Caption::LetCaptionGradientTyp(int32_t New_CaptionGradientTyp) {
  // 0 turns the gradient off; Redraw calls DrawGradient for any other value.
  m_CaptionGradientTyp = New_CaptionGradientTyp;
  surface_.PropertyChanged("CaptionGradientTyp");
  Redraw();
}

void Caption::LetCaptionAligmend(int32_t New_CaptionAligmend) {
  m_CaptionAligmend = New_CaptionAligmend;
  surface_.PropertyChanged("CaptionAligmend");
  Redraw();
}

void Caption::LetCaptionShadowed(bool New_CaptionShadowed) {
  m_CaptionShadowed = New_CaptionShadowed;
  // No refit here, although a fitted control with a picture counts 45 for the shadow: its height
  // follows at the next refit.
  surface_.PropertyChanged("CaptionShadowed");
  Redraw();
}

void Caption::SetCaptionPicture(PicturePtr New_CaptionPicture) {
  surface_.IconIm().SetPicture(std::move(New_CaptionPicture));
  surface_.PropertyChanged("CaptionPicture");
  FitToContent();
  Redraw();
}

// --- Methods ------------------------------------------------------------------------------

float Caption::TextWidth(std::u16string_view Str) {
  // The outline's share is added for callers. FitToContent measures with the surface directly,
  // because it adds m_OutlinePad itself and would count the 30 twice through this method.
  return surface_.TextWidth(Str) + (m_CaptionOutlined ? 30.0f : 0.0f);
}

float Caption::TextHeight(std::u16string_view Str) {
  return surface_.TextHeight(Str) + (m_CaptionOutlined ? 30.0f : 0.0f);
}

void Caption::Refresh() {
  surface_.IconIm().Refresh();
  Redraw();
  surface_.Refresh();
}

// --- Container events ---------------------------------------------------------------------

void Caption::UserControl_InitProperties() {
  // Writes the fields directly, without announcing or repainting. Values that depend on each other
  // must be kept in step by hand: style 0 with margin 0, and the outline on with a pad of 30.
  m_Caption = surface_.AmbientDisplayName();
  m_AutoSize = false;
  surface_.SetFont(surface_.AmbientFont());
  m_Borders = 0;
  m_BorderMargin = 0;
  m_Transparent = true;
  m_CaptionINColor = 0xFFFFFF;
  m_CaptionOUTColor = 0;
  m_CaptionTransparent = false;
  m_CaptionOutlined = true;
  m_DisplayVertikal = false;
  m_DisplayType = 0;
  m_CaptionGradientStart = 0xFFFFFF;
  m_CaptionGradientEnds = 0x404040;
  m_CaptionGradientchangeColor = false;
  m_CaptionGradientTyp = 0;
  m_CaptionAligmend = 0;
  m_CaptionShadowed = true;
  m_Con_LinkKey.clear();
  m_OutlinePad = 30;
  surface_.IconIm().Width = 0;
}

// Called by the surface's listener and by setters. During a fit it does nothing, as the setter
// that started the fit repaints afterwards.
void Caption::UserControl_Resize() {
  if (!m_SizingInProgress) Redraw();
}

// --- Mouse events -------------------------------------------------------------------------

void Caption::Raise(ControlEvent::Kind kind, int16_t Button, int16_t Shift, float X, float Y) {
  surface_.RaiseEvent({.kind = kind, .Button = Button, .Shift = Shift, .X = X, .Y = Y});
}

void Caption::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  Raise(ControlEvent::Kind::kMouseDown, Button, Shift, X, Y);
}
void Caption::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  Raise(ControlEvent::Kind::kMouseMove, Button, Shift, X, Y);
}
void Caption::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  Raise(ControlEvent::Kind::kMouseUp, Button, Shift, X, Y);
}
void Caption::UserControl_Click() { Raise(ControlEvent::Kind::kClick); }
void Caption::UserControl_DblClick() { Raise(ControlEvent::Kind::kDblClick); }

void Caption::IconIm_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  const ImageElement& im = surface_.IconIm();
  // The image reports positions from its own corner: X 10 on an image whose Left is 30 is raised
  // as 40.
  Raise(ControlEvent::Kind::kMouseDown, Button, Shift, X + im.Left, Y + im.Top);
}
void Caption::IconIm_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  const ImageElement& im = surface_.IconIm();
  Raise(ControlEvent::Kind::kMouseMove, Button, Shift, X + im.Left, Y + im.Top);
}
void Caption::IconIm_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  const ImageElement& im = surface_.IconIm();
  Raise(ControlEvent::Kind::kMouseUp, Button, Shift, X + im.Left, Y + im.Top);
}
void Caption::IconIm_Click() { Raise(ControlEvent::Kind::kClick); }
void Caption::IconIm_DblClick() { Raise(ControlEvent::Kind::kDblClick); }

}  // namespace caption
