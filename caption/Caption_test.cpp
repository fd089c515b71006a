#include "caption/Caption.h"

#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"
#include "platform/ui/Error.h"

namespace caption {
namespace {

using Kind = SurfaceOp::Kind;

TEST_F(CaptionTest, NewControlTakesTheAmbientNameAndFont) {
  RecordingSurface s;
  s.SetAmbientDisplayName(u"estado");
  StdFont ambient;
  ambient.Name = "Arial";
  s.SetAmbientFont(ambient);
  Caption c(s);
  c.UserControl_InitProperties();
  EXPECT_EQ(c.GetCaption(), u"estado");
  EXPECT_EQ(c.GetFont()->Name, "Arial");
  EXPECT_EQ(c.OutlinePad(), 30);
  EXPECT_TRUE(s.ops().empty()) << "InitProperties draws nothing";
  EXPECT_TRUE(s.changed_properties().empty()) << "InitProperties announces nothing";
}

TEST_F(CaptionTest, AssignmentStoresAnnouncesAndRedraws) {
  control.LetCaptionAligmend(2);
  EXPECT_EQ(control.GetCaptionAligmend(), 2);
  EXPECT_EQ(surface.changed_properties(), std::vector<std::string>{"CaptionAligmend"});
  // A redraw begins with one clearing, so counting the clearings counts the redraws.
  EXPECT_EQ(Count(Kind::kCls), 1u);

  surface.clear_changed_properties();
  control.LetCaptionINColor(0x00FF00);
  EXPECT_EQ(surface.ForeColor(), 0x00FF00u);
  EXPECT_EQ(surface.changed_properties(), std::vector<std::string>{"CaptionINColor"});
}

TEST_F(CaptionTest, DisplayVertikalAndDisplayTypeKeepEachOtherInStep) {
  // Among types 0 to 3 the vertical ones are 2 above their one-line partners: setting the flag
  // takes 1 to 3, and clearing it takes 2 to 0. Assigning type 0 or 2 sets the flag in turn. A
  // type such as 5 has no partner and stays as it is.
  control.LetDisplayType(1);
  control.LetDisplayVertikal(true);
  EXPECT_EQ(control.GetDisplayType(), 3);

  control.LetDisplayType(0);
  EXPECT_FALSE(control.GetDisplayVertikal());

  control.LetDisplayType(2);
  EXPECT_TRUE(control.GetDisplayVertikal());

  control.LetDisplayVertikal(false);
  EXPECT_EQ(control.GetDisplayType(), 0);

  control.LetDisplayType(5);  // not a vertical type: leaves DisplayVertikal alone
  EXPECT_FALSE(control.GetDisplayVertikal());
  control.LetDisplayVertikal(true);
  EXPECT_EQ(control.GetDisplayType(), 5);
}

TEST_F(CaptionTest, DisplayTypeRefitsAndResetsTheVerticalMeasures) {
  control.LetCaption(u"ab");
  control.LetDisplayVertikal(true);
  // Two characters of 195 make 390 and the widest is 90; the outline room of 30 is in neither.
  EXPECT_FLOAT_EQ(control.VerticalTotalHeight(), 390);  // measured by the final refit
  EXPECT_FLOAT_EQ(control.VerticalMaxWidth(), 90);
  control.LetDisplayType(0);
  EXPECT_FLOAT_EQ(control.VerticalTotalHeight(), 0);
  EXPECT_FLOAT_EQ(control.VerticalMaxWidth(), 0);
}

TEST_F(CaptionTest, CaptionOutlinedFalseRedrawsWithoutRefit) {
  control.LetCaption(u"abc");
  control.LetAutoSize(true);
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 270 + 30);
  surface.clear_ops();

  // Turning the outline off sets the room to 0 but leaves the size, so the width stays 300 until
  // an assignment that refits, even one of the same text. Turning it on refits at once.
  control.LetCaptionOutlined(false);
  EXPECT_EQ(control.OutlinePad(), 0);
  EXPECT_EQ(Count(Kind::kSize), 0u);
  EXPECT_EQ(Count(Kind::kCls), 1u);
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 300) << "the size changes only at the next refit";

  control.LetCaption(u"abc");
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 270);

  control.LetCaptionOutlined(true);
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 300);
}

TEST_F(CaptionTest, TextExtentsAddTheOutlineRoom) {
  EXPECT_FLOAT_EQ(control.TextWidth(u""), 30);
  EXPECT_FLOAT_EQ(control.TextHeight(u"ab"), 195 + 30);
  control.LetCaptionOutlined(false);
  EXPECT_FLOAT_EQ(control.TextWidth(u""), 0);
  EXPECT_FLOAT_EQ(control.TextWidth(u"ab"), 180);
}

TEST_F(CaptionTest, MouseEventsArePassedOnAndIconImPositionsBecomeControlPositions) {
  surface.IconIm().Left = 240;
  surface.IconIm().Top = 720;
  control.IconIm_MouseDown(1, 2, 10, 20);
  control.UserControl_MouseUp(2, 0, 10, 20);
  control.IconIm_Click();
  control.UserControl_DblClick();
  using K = ControlEvent::Kind;
  // Positions over the image element are relative to it, so its Left and Top are added: 240 + 10 =
  // 250 and 720 + 20 = 740. Those from the control itself pass unchanged.
  const std::vector<ControlEvent> expected = {
      {K::kMouseDown, 1, 2, 250, 740},
      {K::kMouseUp, 2, 0, 10, 20},
      {K::kClick, 0, 0, 0, 0},
      {K::kDblClick, 0, 0, 0, 0},
  };
  EXPECT_EQ(surface.raised_events(), expected);
}

TEST_F(CaptionTest, MousePointerOutside16BitsFailsBeforeAnythingChanges) {
  control.LetMousePointer(11);
  surface.clear_changed_properties();
  // The first values outside the range on both sides, and one far out; the -32768 assigned at the
  // end is the lowest that fits.
  for (int32_t bad : {32768, -32769, 70000}) {
    try {
      control.LetMousePointer(bad);
      FAIL() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kOverflow);
    }
  }
  EXPECT_EQ(control.GetMousePointer(), 11);
  EXPECT_TRUE(surface.changed_properties().empty());
  control.LetMousePointer(-32768);
  EXPECT_EQ(surface.IconIm().MousePointer, -32768);
}

TEST_F(CaptionTest, MouseIconGoesToTheSurfaceAndToIconIm) {
  const PicturePtr icon = RedPicture(2, 2);
  control.SetMouseIcon(icon);
  EXPECT_EQ(control.GetMouseIcon(), icon);
  EXPECT_EQ(surface.IconIm().MouseIcon, icon);
  EXPECT_EQ(Count(Kind::kCls), 0u) << "not drawn";
}

TEST_F(CaptionTest, ConLinkKeyIsOnlyKept) {
  control.LetCon_LinkKey(u"clave");
  EXPECT_EQ(control.GetCon_LinkKey(), u"clave");
  EXPECT_TRUE(surface.changed_properties().empty());
  EXPECT_TRUE(surface.ops().empty());
  PropertyBag bag;
  control.UserControl_WriteProperties(bag);
  EXPECT_FALSE(bag.Contains("Con_LinkKey"));
}

TEST_F(CaptionTest, ResizeRedrawsAndRefreshRepaints) {
  control.UserControl_Resize();
  EXPECT_EQ(Count(Kind::kCls), 1u);
  control.Refresh();
  EXPECT_EQ(surface.IconIm().refresh_count(), 1);
  // Refresh redraws the control, hence the second clearing, and repaints the image element; the
  // surface's own refresh comes last, after the drawing.
  EXPECT_EQ(Count(Kind::kCls), 2u);
  EXPECT_EQ(surface.ops().back().kind, Kind::kRefresh);
}

TEST_F(CaptionTest, NullFontIsRefused) {
  const FontPtr before = control.GetFont();
  // Writing the stored form dereferences the font, so a null one must not get in and the old one
  // has to stay.
  EXPECT_THROW(control.SetFont(nullptr), Error);
  EXPECT_EQ(control.GetFont(), before);
}

TEST_F(CaptionTest, RedrawClearsPaintsTheGradientAndTheBorder) {
  control.LetBorders(5);
  control.LetCaptionGradientTyp(2);
  surface.clear_ops();
  control.Redraw();
  const auto& ops = surface.ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, Kind::kCls);
  // Gradient lines inside the margin, then the border's four.
  const auto lines = Lines();
  // size() is unsigned, so with fewer than four lines the start of the loop below would wrap round
  // to a huge index.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines[0].color, Caption::DS);
  for (size_t i = lines.size() - 4; i < lines.size(); ++i) EXPECT_EQ(lines[i].color, Caption::DS);

  control.LetDisplayType(7);  // any other type: background and gradient only
  surface.clear_ops();
  control.Redraw();
  for (const auto& l : Lines()) EXPECT_NE(l.color, Caption::DS);
}

}  // namespace
}  // namespace caption
