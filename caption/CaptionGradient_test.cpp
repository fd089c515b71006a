#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"

namespace caption {
namespace {

class GradientTest : public CaptionTest {
 protected:
  std::vector<SurfaceOp> Gradient(Color start, Color ends, int32_t typ = 2) {
    control.LetCaptionGradientStart(start);
    control.LetCaptionGradientEnds(ends);
    control.LetCaptionGradientTyp(typ);
    surface.clear_ops();
    control.DrawGradient();
    return Lines();
  }
};

TEST_F(GradientTest, TopToBottomWhiteToBlack) {
  const auto lines = Gradient(0xFFFFFF, 0);
  // Lines at i = 1, 16 and so on up to 586 fit into 600, which makes 40. The step is 255 / 600 =
  // 0.425, so the second line is 255 - 6.8 = 248.2 and the last 255 - 249.05 = 5.95, rounded to 6.
  ASSERT_EQ(lines.size(), 40u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].y1, 1 + 15 * static_cast<float>(i));
    EXPECT_EQ(lines[i].y2, lines[i].y1);
    EXPECT_EQ(lines[i].x1, 0);
    EXPECT_EQ(lines[i].x2, 1500);
  }
  EXPECT_EQ(lines.back().y1, 586);
  EXPECT_EQ(lines[0].color, RGB(255, 255, 255));
  EXPECT_EQ(lines[1].color, RGB(248, 248, 248));
  EXPECT_EQ(lines.back().color, RGB(6, 6, 6));
}

TEST_F(GradientTest, ChangeColorSwapsTheEnds) {
  control.LetCaptionGradientchangeColor(true);
  const auto lines = Gradient(0xFFFFFF, 0);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0].color, RGB(0, 0, 0));
  EXPECT_EQ(lines[1].color, RGB(7, 7, 7));  // 16 * 0.425 = 6.8
  EXPECT_EQ(lines.back().color, RGB(249, 249, 249));
}

TEST_F(GradientTest, LeftToRightInsideTheBorderDividesByExtentPlusMargin) {
  control.LetBorders(5);                              // margin 15
  const auto lines = Gradient(0, RGB(0, 0, 255), 1);  // any other non-zero type
  // GW = 1470: i = 1 .. 1456, 98 lines from x = 16; N = 1485 so the last stops short of blue.
  ASSERT_EQ(lines.size(), 98u);
  EXPECT_EQ(lines[0].x1, 16);
  EXPECT_EQ(lines[0].y1, 15);
  EXPECT_EQ(lines[0].y2, 15 + 570);
  EXPECT_EQ(lines.back().x1, 15 + 1456);
  EXPECT_EQ(lines.back().color, RGB(0, 0, 250));  // 1456 * 255 / 1485 = 250.02
}

TEST_F(GradientTest, HalvesRoundToEvenAndBlueStepsInSinglePrecision) {
  // N = 62, step 17/62: line i = 31 is at 8.5 exactly in double precision (red, green round to
  // the even 8) and just above 8.5 with the single-precision blue step (9).
  surface.Size(1500, 62);
  const auto lines = Gradient(0, RGB(17, 17, 17));
  ASSERT_EQ(lines.size(), 5u);  // i = 1, 16, 31, 46, 61
  EXPECT_EQ(lines[2].color, RGB(8, 8, 9));
}

TEST_F(GradientTest, SystemColoursSplitAsNumbers) {
  // Equal ends keep the steps at zero; the low byte 0x0F becomes red 15 and the top byte is
  // dropped.
  const auto lines = Gradient(0x8000000F, 0x8000000F);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].color, RGB(15, 0, 0));
}

TEST_F(GradientTest, NoRoomForTheGradientDrawsNoLineAndTheRedrawGoesOn) {
  control.LetBorders(5);
  surface.Size(1500, 15);  // as high as its margin: divisor 0
  control.LetCaptionGradientTyp(2);
  surface.clear_ops();
  EXPECT_NO_THROW(control.Redraw());
  const auto lines = Lines();
  // The inner height is 15 - 30 = -15 and adding the margin gives 0, so DrawGradient returns
  // early; the eight lines are the four of the border, drawn twice.
  ASSERT_EQ(lines.size(), 8u) << "only the border, before and after the text";
  for (const auto& l : lines) EXPECT_EQ(l.color, Caption::DS);
  EXPECT_FALSE(surface.ops(SurfaceOp::Kind::kPrint).empty()) << "the text is drawn";
}

}  // namespace
}  // namespace caption
