// The stored form of a Caption: keys, defaults and reading rules, in the order they are written.
#include <memory>

#include "caption/Caption.h"

namespace caption {
namespace {

constexpr Color kDefaultBackColor = 0x8000000F;  // button face

PropertyValue Text(std::u16string s) { return PropertyValue(std::move(s)); }
PropertyValue Number(int64_t n) { return PropertyValue(n); }
PropertyValue Boolean(bool b) { return PropertyValue(b); }
// A null picture becomes an empty value, the same as the default given when writing, so it is not
// stored.
PropertyValue Picture(PicturePtr p) { return p ? PropertyValue(std::move(p)) : PropertyValue(); }

}  // namespace

// Each key is read with its default and converted by a reader that throws when the value does not
// suit. Keys before the failing one are already in place, later ones keep their old values, and
// the fit and redraw at the end are not reached.
void Caption::UserControl_ReadProperties(const PropertyBag& PropBag) {
  ImageElement& im = surface_.IconIm();
  im.Width = 0;
  im.Stretch = false;
  // Fields are set directly, without their assignment steps; an error stops at its key.
  m_Caption = AsText(PropBag.ReadProperty("Caption", Text(u"0")), "Caption");
  m_Borders = AsLong(PropBag.ReadProperty("Borders", Number(0)), "Borders");
  // The margin follows the style at once, so that the fit and the gradient of the first redraw
  // already leave room for the border.
  UpdateBorderMargin();
  m_Transparent = AsBoolean(PropBag.ReadProperty("Transparent", Boolean(true)), "Transparent");
  m_AutoSize = AsBoolean(PropBag.ReadProperty("AutoSize", Boolean(false)), "AutoSize");
  // The font is copied into a new object, so the control does not share the ambient one.
  surface_.SetFont(std::make_shared<StdFont>(
      AsFont(PropBag.ReadProperty("Font", *surface_.AmbientFont()), "Font")));
  surface_.SetBackColor(
      AsColor(PropBag.ReadProperty("BackColor", Number(kDefaultBackColor)), "BackColor"));
  m_CaptionINColor =
      AsColor(PropBag.ReadProperty("CaptionINColor", Number(0xFFFFFF)), "CaptionINColor");
  m_CaptionOUTColor =
      AsColor(PropBag.ReadProperty("CaptionOUTColor", Number(0)), "CaptionOUTColor");
  m_CaptionTransparent =
      AsBoolean(PropBag.ReadProperty("CaptionTransparent", Boolean(false)), "CaptionTransparent");
  m_CaptionOutlined =
      AsBoolean(PropBag.ReadProperty("CaptionOutlined", Boolean(true)), "CaptionOutlined");
  // Both display fields are taken as stored; unlike LetDisplayType and LetDisplayVertikal, nothing
  // here brings one in line with the other.
  m_DisplayVertikal =
      AsBoolean(PropBag.ReadProperty("DisplayVertikal", Boolean(false)), "DisplayVertikal");
  m_DisplayType = AsLong(PropBag.ReadProperty("DisplayType", Number(0)), "DisplayType");
  // The text colour and the outline room have no keys of their own: they are derived from
  // CaptionINColor and CaptionOutlined, so those must be read first. The room must be known before
  // the fit, as the text extents include it.
  surface_.SetForeColor(m_CaptionINColor);
  m_OutlinePad = m_CaptionOutlined ? 30 : 0;
  SetMouseIcon(AsPicture(PropBag.ReadProperty("MouseIcon", PropertyValue()), "MouseIcon"));
  // AsInteger holds the pointer to 16 bits: a stored 40000 is an overflow error.
  surface_.SetMousePointer(
      AsInteger(PropBag.ReadProperty("MousePointer", Number(0)), "MousePointer"));
  m_CaptionGradientStart = AsColor(PropBag.ReadProperty("CaptionGradientStart", Number(0xFFFFFF)),
                                   "CaptionGradientStart");
  m_CaptionGradientEnds =
      AsColor(PropBag.ReadProperty("CaptionGradientEnds", Number(0x404040)), "CaptionGradientEnds");
  m_CaptionGradientchangeColor =
      AsBoolean(PropBag.ReadProperty("CaptionGradientchangeColor", Boolean(false)),
                "CaptionGradientchangeColor");
  m_CaptionGradientTyp =
      AsLong(PropBag.ReadProperty("CaptionGradientTyp", Number(0)), "CaptionGradientTyp");
  surface_.SetEnabled(AsBoolean(PropBag.ReadProperty("Enabled", Boolean(true)), "Enabled"));
  m_CaptionAligmend = AsLong(PropBag.ReadProperty("CaptionAligmend", Number(0)), "CaptionAligmend");
  m_CaptionShadowed =
      AsBoolean(PropBag.ReadProperty("CaptionShadowed", Boolean(true)), "CaptionShadowed");
  im.SetPicture(
      AsPicture(PropBag.ReadProperty("CaptionPicture", PropertyValue()), "CaptionPicture"));
  // The image element gets the same icon and pointer as the surface, which needs both to have been
  // read above.
  im.MouseIcon = surface_.MouseIcon();
  im.MousePointer = surface_.MousePointer();
  // The fit comes after the last key because it depends on values such as the text, font, margin
  // and outline room; the redraw then works with the final size.
  FitToContent();
  Redraw();
}

// Hands each value over together with its default, and a value equal to the default is left out.
// The defaults must match those in UserControl_ReadProperties: if Borders were written with
// default 1 but read with 0, a style of 1 would come back as 0. The order of the calls is the
// order of the keys in the stored form.
void Caption::UserControl_WriteProperties(PropertyBag& PropBag) {
  PropBag.WriteProperty("Caption", Text(m_Caption), Text(u"0"));
  PropBag.WriteProperty("Borders", Number(m_Borders), Number(0));
  PropBag.WriteProperty("Transparent", Boolean(m_Transparent), Boolean(true));
  PropBag.WriteProperty("AutoSize", Boolean(m_AutoSize), Boolean(false));
  // Both fonts are passed by content, not by pointer. A font equal to the ambient one is left out,
  // so on the next reading the control takes the ambient font it finds then.
  PropBag.WriteProperty("Font", *surface_.GetFont(), *surface_.AmbientFont());
  PropBag.WriteProperty("BackColor", Number(surface_.BackColor()), Number(kDefaultBackColor));
  PropBag.WriteProperty("CaptionINColor", Number(m_CaptionINColor), Number(0xFFFFFF));
  PropBag.WriteProperty("CaptionOUTColor", Number(m_CaptionOUTColor), Number(0));
  PropBag.WriteProperty("CaptionTransparent", Boolean(m_CaptionTransparent), Boolean(false));
  PropBag.WriteProperty("CaptionOutlined", Boolean(m_CaptionOutlined), Boolean(true));
  PropBag.WriteProperty("DisplayVertikal", Boolean(m_DisplayVertikal), Boolean(false));
  PropBag.WriteProperty("DisplayType", Number(m_DisplayType), Number(0));
  PropBag.WriteProperty("MouseIcon", Picture(surface_.MouseIcon()), PropertyValue());
  PropBag.WriteProperty("MousePointer", Number(surface_.MousePointer()), Number(0));
  PropBag.WriteProperty("CaptionGradientStart", Number(m_CaptionGradientStart), Number(0xFFFFFF));
  PropBag.WriteProperty("CaptionGradientEnds", Number(m_CaptionGradientEnds), Number(0x404040));
  PropBag.WriteProperty("CaptionGradientchangeColor", Boolean(m_CaptionGradientchangeColor),
                        Boolean(false));
  PropBag.WriteProperty("CaptionGradientTyp", Number(m_CaptionGradientTyp), Number(0));
  PropBag.WriteProperty("Enabled", Boolean(surface_.Enabled()), Boolean(true));
  PropBag.WriteProperty("CaptionAligmend", Number(m_CaptionAligmend), Number(0));
  PropBag.WriteProperty("CaptionShadowed", Boolean(m_CaptionShadowed), Boolean(true));
  PropBag.WriteProperty("CaptionPicture", Picture(surface_.IconIm().Picture()), PropertyValue());
}

}  // namespace caption
