/*
 * Checks the size that FitToContent gives the control for plain, outlined, bordered, vertical and
 * picture captions, and how the fit behaves while it resizes or when resizing fails. The tests set
 * the content first and AutoSize last, so that one assignment triggers the measured fit. Expected
 * sizes are written as sums of text, margins, pad and picture, in twips.
 */
#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"
#include "platform/ui/Error.h"

namespace caption {
namespace {

using Kind = SurfaceOp::Kind;

// One combination of outline and border style, with the control size expected for the caption
// "abc".
struct FitCase {
  const char* name;
  bool outlined;
  int32_t borders;
  float width;
  float height;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public CaptionTest, public ::testing::WithParamInterface<FitCase> {};

// "abc" measures 270 × 195 on the recording surface.
TEST_P(FitTest, OneLineCaptionFitsTextOutlineAndBorder) {
  const FitCase c = GetParam();
  control.LetCaptionOutlined(c.outlined);
  control.LetBorders(c.borders);
  control.LetCaption(u"abc");
  control.LetAutoSize(true);
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), c.width);
  EXPECT_FLOAT_EQ(surface.ScaleHeight(), c.height);
}

// The outline adds 30 once and the border adds its margin on both sides. Style 1 with an outline
// gives 270 + 30 + 2 × 30 = 360 by 195 + 30 + 60 = 285; style 5 alone gives 270 + 2 × 15 = 300.
INSTANTIATE_TEST_SUITE_P(Cases, FitTest,
                         ::testing::Values(FitCase{"plain", false, 0, 270, 195},
                                           FitCase{"outlined", true, 0, 300, 225},
                                           FitCase{"outlinedWithBorder1", true, 1, 360, 285},
                                           FitCase{"borderOnly", false, 5, 300, 225}),
                         [](const ::testing::TestParamInfo<FitCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(CaptionTest, WithoutAutoSizeNothingIsResized) {
  control.LetCaption(u"abc");
  EXPECT_EQ(Count(Kind::kSize), 0u);
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 1500);
}

TEST_F(CaptionTest, PictureSetsTheHeightAndAddsItsWidth) {
  control.LetCaption(u"abc");
  control.SetCaptionPicture(RedPicture(20, 30));  // 300 × 450 twips
  control.LetAutoSize(true);
  // Width TW + p + PW, height PH + p + 45 for the shadow.
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 270 + 30 + 300);
  // The text height cancels out: DH is 450 - 195 + 45 = 300, and 195 + 30 + 300 = 525.
  EXPECT_FLOAT_EQ(surface.ScaleHeight(), 450 + 30 + 45);
  control.LetCaptionShadowed(false);
  // LetCaptionShadowed repaints without refitting, so the same caption is assigned again to
  // trigger the fit.
  control.LetCaption(u"abc");
  EXPECT_FLOAT_EQ(surface.ScaleHeight(), 450 + 30);
}

TEST_F(CaptionTest, VerticalCaptionFitsItsWidestCharacterAndAllHeights) {
  // Makes the second character wider than the first, so that the width must come from the maximum
  // and not from the first character or a sum.
  surface.set_char_width(u'b', 120);
  control.LetBorders(1);
  control.LetCaption(u"ab");
  control.LetDisplayVertikal(true);
  control.LetAutoSize(true);
  EXPECT_FLOAT_EQ(control.VerticalMaxWidth(), 120);
  EXPECT_FLOAT_EQ(control.VerticalTotalHeight(), 390);
  // Vertical text counts the outline pad twice in width but once in height: 120 + 2 × 30 + 2 × 30
  // = 240, and 390 + 2 × 30 + 30 = 480.
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 120 + 60 + 60);
  EXPECT_FLOAT_EQ(surface.ScaleHeight(), 390 + 60 + 30);

  // A picture adds its width (the characters move right by it) and its height.
  control.SetCaptionPicture(RedPicture(10, 4));
  // 10 × 4 pixels are 150 × 60 twips. Unlike in the horizontal fit, the picture's height is added
  // in full to that of the characters.
  EXPECT_FLOAT_EQ(surface.ScaleWidth(), 120 + 60 + 60 + 150);
  EXPECT_FLOAT_EQ(surface.ScaleHeight(), 390 + 60 + 30 + 60);
}

TEST_F(CaptionTest, ResizeDuringTheFitDoesNotRedraw) {
  control.LetCaption(u"abc");
  surface.clear_ops();
  control.LetAutoSize(true);
  const auto& ops = surface.ops();
  // Guards the access to ops[0] below.
  ASSERT_EQ(ops.size() >= 2, true);
  EXPECT_EQ(ops[0].kind, Kind::kSize);
  EXPECT_EQ(Count(Kind::kCls), 1u) << "only the redraw after the fit";
  EXPECT_FALSE(control.SizingInProgress());
}

TEST(CaptionFitFailure, SizingInProgressIsClearedWhenSizeFails) {
  // Throws from inside surface_.Size, the point at which FitToContent has already raised its flag.
  class RefusingSurface : public RecordingSurface {
   protected:
    void ResizeTo(float, float) override { throw Error(ErrorCode::kInvalidPropertyValue, "no"); }
  };
  RefusingSurface surface;
  Caption control(surface);
  control.UserControl_InitProperties();
  EXPECT_THROW(control.LetAutoSize(true), Error);
  EXPECT_TRUE(control.GetAutoSize()) << "the assigned value stays stored";
  // A flag left set would make UserControl_Resize skip the repaint for later resizes.
  EXPECT_FALSE(control.SizingInProgress());
  EXPECT_TRUE(surface.ops(SurfaceOp::Kind::kCls).empty()) << "the error ends the assignment";
}

}  // namespace
}  // namespace caption
