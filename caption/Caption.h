// The updater's own display control: a label that draws one line of text (or a column of
// characters) with a choice of 3D borders, a two-colour gradient, an outline, a drop shadow, a
// picture before the text and a see-through background, on a host surface.
//
// Properties are read with Get<Name> and assigned with Let<Name> (values) or Set<Name> (objects
// held by reference); every assignment stores the value, tells the container, and refits and
// redraws at once. Errors of the surface, the container or a conversion are thrown as
// caption::Error; what was done before the error stays done. Not copyable; the surface must
// outlive the control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "caption/PropertyBag.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/StdPicture.h"
#include "platform/ui/Surface.h"

namespace caption {

class Caption {
 public:
  // Border colours.
  static constexpr Color BS = SystemColor(kColorBtnShadow);
  static constexpr Color HL = SystemColor(kColor3DHighlight);
  static constexpr Color DS = SystemColor(kColor3DDkShadow);
  static constexpr Color LT = SystemColor(kColor3DLight);

  // Attaches to `surface` and listens to its Resize. The fields hold a new control's values; the
  // container then raises InitProperties or ReadProperties.
  explicit Caption(Surface& surface);
  ~Caption();
  Caption(const Caption&) = delete;
  Caption& operator=(const Caption&) = delete;

  // --- Properties -------------------------------------------------------------------------
  const std::u16string& GetCaption() const { return m_Caption; }
  void LetCaption(std::u16string New_Caption);
  int32_t GetBorders() const { return m_Borders; }
  void LetBorders(int32_t New_Borders);
  bool GetTransparent() const { return m_Transparent; }
  void LetTransparent(bool New_Transparent);
  int32_t GethWnd() const { return surface_.hWnd(); }
  bool GetAutoSize() const { return m_AutoSize; }
  void LetAutoSize(bool New_AutoSize);
  FontPtr GetFont() const { return surface_.GetFont(); }
  // REQUIRES: New_Font is not null (null fails with an invalid-value error, nothing changed).
  void SetFont(FontPtr New_Font);
  Color GetCaptionINColor() const { return m_CaptionINColor; }
  void LetCaptionINColor(Color New_CaptionINColor);
  Color GetCaptionOUTColor() const { return m_CaptionOUTColor; }
  void LetCaptionOUTColor(Color New_CaptionOUTColor);
  bool GetCaptionTransparent() const { return m_CaptionTransparent; }
  void LetCaptionTransparent(bool New_CaptionTransparent);
  bool GetCaptionOutlined() const { return m_CaptionOutlined; }
  void LetCaptionOutlined(bool New_CaptionOutlined);
  Color GetBackColor() const { return surface_.BackColor(); }
  void LetBackColor(Color New_BackColor);
  bool GetEnabled() const { return surface_.Enabled(); }
  void LetEnabled(bool New_Enabled);
  bool GetDisplayVertikal() const { return m_DisplayVertikal; }
  void LetDisplayVertikal(bool New_DisplayVertikal);
  int32_t GetDisplayType() const { return m_DisplayType; }
  void LetDisplayType(int32_t New_DisplayType);
  PicturePtr GetMouseIcon() const { return surface_.MouseIcon(); }
  void SetMouseIcon(PicturePtr New_MouseIcon);
  int32_t GetMousePointer() const { return surface_.MousePointer(); }
  // A value outside the signed 16-bit range fails with an overflow error before anything changes.
  void LetMousePointer(int32_t New_MousePointer);
  Color GetCaptionGradientStart() const { return m_CaptionGradientStart; }
  void LetCaptionGradientStart(Color New_CaptionGradientStart);
  Color GetCaptionGradientEnds() const { return m_CaptionGradientEnds; }
  void LetCaptionGradientEnds(Color New_CaptionGradientEnds);
  bool GetCaptionGradientchangeColor() const { return m_CaptionGradientchangeColor; }
  void LetCaptionGradientchangeColor(bool New_CaptionGradientchangeColor);
  int32_t GetCaptionGradientTyp() const { return m_CaptionGradientTyp; }
  void LetCaptionGradientTyp(int32_t New_CaptionGradientTyp);
  int32_t GetCaptionAligmend() const { return m_CaptionAligmend; }
  void LetCaptionAligmend(int32_t New_CaptionAligmend);
  bool GetCaptionShadowed() const { return m_CaptionShadowed; }
  void LetCaptionShadowed(bool New_CaptionShadowed);
  PicturePtr GetCaptionPicture() const { return surface_.IconIm().Picture(); }
  void SetCaptionPicture(PicturePtr New_CaptionPicture);
  // Kept for the caller only: not announced, drawn or saved.
  const std::u16string& GetCon_LinkKey() const { return m_Con_LinkKey; }
  void LetCon_LinkKey(std::u16string NewValue) { m_Con_LinkKey = std::move(NewValue); }

  // --- Methods ----------------------------------------------------------------------------
  // The surface's extent of Str, plus 30 while CaptionOutlined is True.
  float TextWidth(std::u16string_view Str);
  float TextHeight(std::u16string_view Str);
  // IconIm.Refresh, Redraw, surface Refresh.
  void Refresh();

  // --- Container events -------------------------------------------------------------------
  void UserControl_InitProperties();
  // Reads the stored form key by key; a value of the wrong kind stops the reading at its key
  // (the keys after it keep their values) and the error goes to the caller.
  void UserControl_ReadProperties(const PropertyBag& PropBag);
  void UserControl_WriteProperties(PropertyBag& PropBag);
  void UserControl_Resize();
  void UserControl_Show() {}

  // --- Delivered mouse events, raised again to the container ------------------------------
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_Click();
  void UserControl_DblClick();
  // Positions relative to IconIm; raised in control coordinates (plus IconIm.Left, IconIm.Top).
  void IconIm_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void IconIm_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void IconIm_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void IconIm_Click();
  void IconIm_DblClick();

  // --- Drawing services and working state --------------------------------------------------
  // Repaints the whole control: background, gradient, then the caption by DisplayType (any type
  // but 0 to 3 draws the background and gradient only).
  void Redraw();
  // Draws one piece of text placed by CaptionAligmend (or at X + picture width, Y when vertical):
  // border, shadow, outline, fill, picture, see-through shape, border again. ForeColor is the
  // same after as before.
  void DrawTextRun(std::u16string_view text, float X, float Y);
  // Draws the lines of the current border style and sets BorderMargin; ScaleMode is twips while
  // drawing and restored after.
  void DrawBorder();
  // Fills the inside of the border with the two-colour gradient, one line every 15 twips. A
  // divisor of 0 (the control as high or as wide as its margin) draws nothing.
  void DrawGradient();
  // Measures the caption for vertical display (both 0 unless DisplayVertikal).
  void MeasureVertical();
  // Resizes the control to its content when AutoSize is True.
  void FitToContent();

  int16_t OutlinePad() const { return m_OutlinePad; }
  int32_t BorderMargin() const { return m_BorderMargin; }
  bool SizingInProgress() const { return m_SizingInProgress; }
  float VerticalMaxWidth() const { return m_VerticalMaxWidth; }
  float VerticalTotalHeight() const { return m_VerticalTotalHeight; }

 private:
  // The margin of the current style; a style outside 0 to 7 keeps the previous margin.
  void UpdateBorderMargin();
  bool PicturePresent() const { return HasPicture(surface_.IconIm().Picture()); }
  void ResetVerticalMeasures() { m_VerticalMaxWidth = 0, m_VerticalTotalHeight = 0; }
  void Raise(ControlEvent::Kind kind, int16_t Button = 0, int16_t Shift = 0, float X = 0,
             float Y = 0);

  Surface& surface_;

  std::u16string m_Caption;
  int32_t m_Borders = 0;
  bool m_Transparent = true;
  bool m_AutoSize = false;
  Color m_CaptionINColor = 0xFFFFFF;
  Color m_CaptionOUTColor = 0;
  bool m_CaptionTransparent = false;
  bool m_CaptionOutlined = true;
  bool m_DisplayVertikal = false;
  int32_t m_DisplayType = 0;
  Color m_CaptionGradientStart = 0xFFFFFF;
  Color m_CaptionGradientEnds = 0x404040;
  bool m_CaptionGradientchangeColor = false;
  int32_t m_CaptionGradientTyp = 0;
  int32_t m_CaptionAligmend = 0;
  bool m_CaptionShadowed = true;
  std::u16string m_Con_LinkKey;

  int16_t m_OutlinePad = 30;
  int32_t m_BorderMargin = 0;
  bool m_SizingInProgress = false;
  float m_VerticalMaxWidth = 0;
  float m_VerticalTotalHeight = 0;
};

}  // namespace caption
