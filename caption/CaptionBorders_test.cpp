/*
 * Checks the lines DrawBorder draws for each border style, the margin it leaves behind and the
 * steps of a LetBorders assignment. Assigning a style already draws, so the tests clear the
 * recorded operations before the call they examine. Positions are in twips on a surface of 1500 ×
 * 600.
 */
#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"

namespace caption {
namespace {

// Margin and line count go together: each ring of the frame is 15 twips thick and takes four
// lines, so style 3 with margin 45 has 3 × 4 = 12.
struct StyleCase {
  int32_t style;
  int32_t margin;
  size_t lines;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << "style " << c.style; }

class BorderStyleTest : public CaptionTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(BorderStyleTest, DrawsTheStyleLinesInTwipsAndRestoresTheScale) {
  const StyleCase c = GetParam();
  control.LetBorders(c.style);
  // A scale other than twips shows both that DrawBorder switches to twips for its lines and that
  // it puts the caller's scale back.
  surface.SetScaleMode(kScalePixels);
  surface.clear_ops();
  control.DrawBorder();
  EXPECT_EQ(control.BorderMargin(), c.margin);
  EXPECT_EQ(Lines().size(), c.lines);
  for (const auto& l : Lines()) {
    // Every line is horizontal or vertical and lies on the twips surface.
    EXPECT_TRUE(l.x1 == l.x2 || l.y1 == l.y2);
    EXPECT_GE(l.x1, 0);
    EXPECT_LE(l.x2, 1500);
    EXPECT_LE(l.y2, 600);
  }
  EXPECT_EQ(surface.ScaleMode(), kScalePixels);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, BorderStyleTest,
                         ::testing::Values(StyleCase{0, 0, 0}, StyleCase{1, 30, 8},
                                           StyleCase{2, 30, 8}, StyleCase{3, 45, 12},
                                           StyleCase{4, 60, 16}, StyleCase{5, 15, 4},
                                           StyleCase{6, 45, 12}, StyleCase{7, 60, 16}),
                         [](const ::testing::TestParamInfo<StyleCase>& i) {
                           return "style" + std::to_string(i.param.style);
                         });

TEST_F(CaptionTest, StyleFiveIsAOnePixelDarkFrame) {
  control.LetBorders(5);
  surface.clear_ops();
  control.DrawBorder();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  // Top, left, right and bottom, as x1, y1, x2, y2. The right line lies at 1500 - 15 = 1485 and
  // the bottom one at 600 - 15 = 585, which keeps the frame inside the surface.
  const float expected[4][4] = {
      {0, 0, 1500, 0}, {0, 0, 0, 600}, {1485, 0, 1485, 600}, {15, 585, 1485, 585}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].x1, expected[i][0]) << i;
    EXPECT_EQ(lines[i].y1, expected[i][1]) << i;
    EXPECT_EQ(lines[i].x2, expected[i][2]) << i;
    EXPECT_EQ(lines[i].y2, expected[i][3]) << i;
    EXPECT_EQ(lines[i].color, SystemColor(21)) << i;
  }
  EXPECT_EQ(control.BorderMargin(), 15);
}

TEST_F(CaptionTest, UnevenLineEndsAreDrawnAsListed) {
  control.LetBorders(3);
  surface.clear_ops();
  control.DrawBorder();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  // The inner left line of style 3 stops at H - 45.
  EXPECT_EQ(lines[5].x1, 30);
  EXPECT_EQ(lines[5].y2, 600 - 45);
  EXPECT_EQ(lines[5].color, Caption::DS);
  // The last line of style 3 is the inner bottom highlight.
  EXPECT_EQ(lines[11].y1, 555);
  // 1455 is the width 1500 less the margin 45 of style 3, as 555 above is the height 600 less the
  // same 45.
  EXPECT_EQ(lines[11].x2, 1455);
  EXPECT_EQ(lines[11].color, Caption::HL);
}

TEST_F(CaptionTest, UnknownStyleDrawsNothingAndKeepsTheMargin) {
  // Starts from a margin of 60, which differs from the initial 0, so that a margin reset by an
  // unknown style would show.
  control.LetBorders(4);
  // 8 and -1 lie just outside the valid range of 0 to 7.
  for (int32_t style : {9, -1, 8}) {
    control.LetBorders(style);
    surface.clear_ops();
    control.DrawBorder();
    EXPECT_TRUE(Lines().empty()) << style;
    EXPECT_EQ(control.BorderMargin(), 60) << style;
  }
}

TEST_F(CaptionTest, BordersAssignmentDrawsRefitsAndRedraws) {
  control.LetCaption(u"ab");
  control.LetAutoSize(true);
  surface.clear_ops();
  control.LetBorders(1);
  const auto& ops = surface.ops();
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, SurfaceOp::Kind::kScaleMode);  // DrawBorder first
  // "ab" measures 2 × 90 = 180, the outline adds 30 and style 1 adds 2 × 30, so the fit already
  // used the new margin.
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 180 + 30 + 60);
  // The resize during the fit must not repaint; the single Cls comes from the UserControl_Resize
  // call that ends LetBorders.
  EXPECT_EQ(surface.ops(SurfaceOp::Kind::kCls).size(), 1u);
}

}  // namespace
}  // namespace caption
