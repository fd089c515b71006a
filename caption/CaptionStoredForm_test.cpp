#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"
#include "platform/ui/Error.h"
#include "caption/PropertyBagText.h"

namespace caption {
namespace {

TEST_F(CaptionTest, EmptyStoredFormGivesTheDefaults) {
  // Values other than the defaults go in first, so that the read has to set them back rather than
  // leave them alone.
  control.LetBorders(3);
  control.LetCaptionAligmend(2);
  control.UserControl_ReadProperties(PropertyBag());
  EXPECT_EQ(control.GetCaption(), u"0");
  EXPECT_EQ(control.GetBorders(), 0);
  EXPECT_TRUE(control.GetTransparent());
  EXPECT_EQ(control.GetCaptionINColor(), 0xFFFFFFu);
  EXPECT_EQ(control.GetCaptionOUTColor(), 0u);
  EXPECT_TRUE(control.GetCaptionOutlined());
  EXPECT_TRUE(control.GetCaptionShadowed());
  EXPECT_EQ(control.GetCaptionGradientTyp(), 0);
  EXPECT_EQ(control.GetCaptionAligmend(), 0);
  EXPECT_EQ(control.GetBackColor(), 0x8000000Fu);
  EXPECT_EQ(surface.ForeColor(), 0xFFFFFFu);
  EXPECT_EQ(control.OutlinePad(), 30);
  EXPECT_FALSE(HasPicture(control.GetCaptionPicture()));
  EXPECT_EQ(*control.GetFont(), *surface.AmbientFont());
  EXPECT_EQ(surface.ops().back().kind, SurfaceOp::Kind::kScaleMode) << "ends with a redraw";
}

// Gives every stored property a value other than its default.
void SetEverything(Caption& c) {
  c.LetCaption(u"Velocidad: 0 kb/s \u00f1");
  c.LetBorders(6);
  c.LetTransparent(false);
  auto font = std::make_shared<StdFont>();
  font->Size = 9.75;
  font->Weight = 700;
  font->Italic = true;
  c.SetFont(font);
  c.LetBackColor(0x123456);
  c.LetCaptionINColor(0x00FF00);
  c.LetCaptionOUTColor(0x0000FF);
  c.LetCaptionTransparent(true);
  c.LetCaptionOutlined(false);
  c.LetDisplayType(3);  // also DisplayVertikal True
  c.SetMouseIcon(RedPicture(1, 1));
  c.LetMousePointer(99);
  c.LetCaptionGradientStart(33023);
  c.LetCaptionGradientEnds(4210816);
  c.LetCaptionGradientchangeColor(true);
  c.LetCaptionGradientTyp(2);
  c.LetEnabled(false);
  c.LetCaptionAligmend(1);
  c.LetCaptionShadowed(false);
  c.SetCaptionPicture(RedPicture(3, 2));
  // Turning this on refits the control, and coming last it does so with the text, font, outline
  // and picture in place. LetCaptionOutlined(false) alone does not refit.
  c.LetAutoSize(true);
}

TEST_F(CaptionTest, WriteThenReadGivesTheSameControl) {
  SetEverything(control);
  PropertyBag written;
  control.UserControl_WriteProperties(written);

  const std::vector<std::string> table_order = {"Caption",
                                                "Borders",
                                                "Transparent",
                                                "AutoSize",
                                                "Font",
                                                "BackColor",
                                                "CaptionINColor",
                                                "CaptionOUTColor",
                                                "CaptionTransparent",
                                                "CaptionOutlined",
                                                "DisplayVertikal",
                                                "DisplayType",
                                                "MouseIcon",
                                                "MousePointer",
                                                "CaptionGradientStart",
                                                "CaptionGradientEnds",
                                                "CaptionGradientchangeColor",
                                                "CaptionGradientTyp",
                                                "Enabled",
                                                "CaptionAligmend",
                                                "CaptionShadowed",
                                                "CaptionPicture"};
  std::vector<std::string> keys;
  for (const auto& e : written.entries()) keys.push_back(e.first);
  EXPECT_EQ(keys, table_order);

  // Through the text form, as a window's stored controls are kept.
  const std::string text = ToText(written);
  // This surface has not been through the fits of the first control, so the size checks at the end
  // depend on the refit during reading.
  RecordingSurface other_surface;
  Caption other(other_surface);
  other.UserControl_InitProperties();
  other.UserControl_ReadProperties(FromText(text));

  PropertyBag rewritten;
  other.UserControl_WriteProperties(rewritten);
  // Writing the second control again must give the same text, which compares the stored keys all
  // at once, also those without a check of their own below.
  EXPECT_EQ(ToText(rewritten), text);
  EXPECT_EQ(other.GetDisplayType(), 3);
  EXPECT_TRUE(other.GetDisplayVertikal());
  EXPECT_FALSE(other.GetEnabled());
  EXPECT_EQ(other.OutlinePad(), 0);
  EXPECT_EQ(other_surface.ForeColor(), 0x00FF00u);
  EXPECT_EQ(other_surface.IconIm().MousePointer, 99);
  // The stored picture is 3 pixels wide: 3 × 15 = 45 twips.
  EXPECT_FLOAT_EQ(other_surface.IconIm().Width, 45);
  EXPECT_EQ(other_surface.IconIm().MouseIcon, other.GetMouseIcon());
  EXPECT_FLOAT_EQ(other_surface.ScaleWidth(), surface.ScaleWidth()) << "refitted on reading";
  EXPECT_FLOAT_EQ(other_surface.ScaleHeight(), surface.ScaleHeight());
}

TEST_F(CaptionTest, DefaultsAreNotStored) {
  PropertyBag bag;
  // The font is left out too, because its content equals that of the ambient font.
  control.UserControl_WriteProperties(bag);
  // A new control's caption is the container's name, not the stored default "0".
  ASSERT_EQ(bag.entries().size(), 1u);
  EXPECT_EQ(bag.entries()[0].first, "Caption");
}

TEST_F(CaptionTest, KeysAreMatchedWithoutRegardToCase) {
  const PropertyBag bag = FromText(
      "caption = \"100%\"\n"
      "captionaligmend = 1\n"
      "captiongradienttyp = 2\n"
      "BEGINPROPERTY font\n  name = \"MS Sans Serif\"\n  size = 8.25\nENDPROPERTY\n");
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(control.GetCaption(), u"100%");
  EXPECT_EQ(control.GetCaptionAligmend(), 1);
  EXPECT_EQ(control.GetCaptionGradientTyp(), 2);
  EXPECT_DOUBLE_EQ(control.GetFont()->Size, 8.25);
}

TEST_F(CaptionTest, WrongKindStopsTheReadingAtItsKey) {
  control.LetAutoSize(true);
  control.LetCaptionShadowed(false);
  PropertyBag bag;
  bag.Put("Caption", std::u16string(u"leído"));
  // Caption is read before Transparent, and AutoSize and CaptionShadowed after it, so the error
  // leaves the new caption and the two old values.
  bag.Put("Transparent", std::u16string(u"sí"));  // a text where a Boolean belongs
  bag.Put("AutoSize", false);
  bag.Put("CaptionShadowed", true);
  try {
    control.UserControl_ReadProperties(bag);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kTypeMismatch);
    // The message has to name the key, because the code alone does not tell which value was wrong.
    EXPECT_NE(std::string(e.what()).find("Transparent"), std::string::npos) << e.what();
  }
  EXPECT_EQ(control.GetCaption(), u"leído");
  EXPECT_TRUE(control.GetAutoSize()) << "keys after the bad one keep their values";
  EXPECT_FALSE(control.GetCaptionShadowed());
}

TEST_F(CaptionTest, StoredValuesThatDoNotFitOverflow) {
  struct Bad {
    const char* key;
    int64_t value;
  };
  // 40000 is beyond the 16-bit limit of 32767. The other two need 33 bits: cut to 32 they would
  // read as 0, so an unchecked conversion would go unnoticed.
  for (const Bad& bad : {Bad{"MousePointer", 40000}, Bad{"Borders", int64_t{1} << 32},
                         Bad{"BackColor", int64_t{1} << 32}}) {
    PropertyBag bag;
    bag.Put(bad.key, bad.value);
    try {
      control.UserControl_ReadProperties(bag);
      FAIL() << bad.key;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kOverflow) << bad.key;
    }
  }
  PropertyBag negative;  // a colour may be stored as its signed reading
  // -2147483633 + 4294967296 = 2147483663, which is 0x8000000F.
  negative.Put("BackColor", int64_t{-2147483633});
  control.UserControl_ReadProperties(negative);
  EXPECT_EQ(control.GetBackColor(), 0x8000000Fu);
}

}  // namespace
}  // namespace caption

namespace caption {
namespace {

TEST_F(CaptionTest, ReadStyleGivesItsMarginBeforeTheFirstRedraw) {
  PropertyBag bag;
  bag.Put("Borders", int64_t{1});
  bag.Put("CaptionGradientTyp", int64_t{2});
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(control.BorderMargin(), 30);
  // A new control has drawn nothing, so these lines come from the redraw that ends the read,
  // gradient first. Style 1 has a margin of 30 and the first line is at i = 1, hence y = 31; with
  // the margin still at 0 the line would start at x = 0, y = 1.
  const auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].x1, 30) << "the first gradient line already lies inside the border";
  EXPECT_EQ(lines[0].y1, 31);
}

}  // namespace
}  // namespace caption
