#include <gtest/gtest.h>

#include "testing/CaptionTestSupport.h"

namespace caption {
namespace {

using Kind = SurfaceOp::Kind;

struct Print {
  float x, y;
  Color color;
  std::u16string text;
  bool operator==(const Print&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The text is
// shown only by its count of UTF-16 units, and the stream is set back to decimal after the colour.
void PrintTo(const Print& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ") 0x" << std::hex << p.color << std::dec << " ["
      << p.text.size() << " units]";
}

class DrawingTest : public CaptionTest {
 protected:
  // Keeps the drawing order, so in one-line text front() is the shadow, when there is one, and
  // back() is the fill.
  std::vector<Print> Prints() const {
    std::vector<Print> out;
    for (const auto& op : surface.ops(Kind::kPrint))
      out.push_back({op.x1, op.y1, op.color, op.text});
    return out;
  }
  void Redraw() {
    surface.clear_ops();
    control.Redraw();
  }
};

TEST_F(DrawingTest, OutlinedShadowedTextIsPrintedInOrder) {
  control.LetCaption(u"ab");  // 180 × 195 on a 1500 × 600 surface, left aligned
  surface.SetForeColor(0x123456);
  Redraw();
  // dX = 0, dY = trunc(300 - 97.5) = 202; the outline moves the text to (15, 217).
  const Color out = 0, in = 0xFFFFFF, grey = 0x808080;
  // The shadow lies 45 from the unmoved origin (0, 202), which is 30 from the fill, since the
  // outline shifts the fill by 15. The eight outline prints surround the fill at steps of 15, and
  // the fill comes last so that they do not cover it.
  const std::vector<Print> expected = {
      {45, 247, grey, u"ab"},  // shadow
      {0, 202, out, u"ab"},   {0, 217, out, u"ab"},  {15, 202, out, u"ab"},
      {0, 232, out, u"ab"},   {30, 202, out, u"ab"}, {30, 217, out, u"ab"},
      {15, 232, out, u"ab"},  {30, 232, out, u"ab"}, {15, 217, in, u"ab"},  // fill
  };
  EXPECT_EQ(Prints(), expected);
  EXPECT_EQ(surface.ForeColor(), 0x123456u) << "ForeColor restored";

  // The see-through shape is the drawing after the fill, then the border is drawn again.
  const auto& ops = surface.ops();
  size_t image = 0, last_print = 0;
  // Keeps the index of the last operation of each kind, so the check below means that the image
  // comes after every print.
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == Kind::kImage) image = i;
    if (ops[i].kind == Kind::kPrint) last_print = i;
  }
  EXPECT_GT(image, last_print);
  EXPECT_EQ(surface.MaskPicture()->Handle, ops[image].handle);
  EXPECT_EQ(surface.MaskColor(), surface.BackColor());
  EXPECT_EQ(surface.BackStyle(), kBackStyleTransparent);
  EXPECT_EQ(ops.back().kind, Kind::kScaleMode) << "ends with DrawBorder";
}

struct PlaceCase {
  int32_t aligmend;
  bool shadowed;
  int32_t picture_px;  // width of a picture in pixels, 0 for none
  float x, y;          // where the fill is printed
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "aligmend " << c.aligmend << (c.shadowed ? " shadowed" : "") << " picture "
      << c.picture_px;
}

// DrawingTest derives from ::testing::Test, so access to the parameter has to be mixed in through
// WithParamInterface.
class PlacementTest : public DrawingTest, public ::testing::WithParamInterface<PlaceCase> {};

// "ab" (180 × 195) on 1500 × 600 with border 5 (margin 15), no outline.
TEST_P(PlacementTest, FillLandsWhereTheAlignmentPutsIt) {
  const PlaceCase c = GetParam();
  control.LetCaptionOutlined(false);
  control.LetBorders(5);
  control.LetCaptionShadowed(c.shadowed);
  control.LetCaptionAligmend(c.aligmend);
  if (c.picture_px) control.SetCaptionPicture(RedPicture(c.picture_px, 2));
  control.LetCaption(u"ab");
  Redraw();
  const auto prints = Prints();
  ASSERT_EQ(prints.size(), c.shadowed ? 2u : 1u);
  EXPECT_EQ(prints.back().x, c.x);
  EXPECT_EQ(prints.back().y, c.y);
  if (c.shadowed) {
    EXPECT_EQ(prints.front().x, c.x + 45);
    EXPECT_EQ(prints.front().y, c.y + 45);
  }
}

// A picture of 20 pixels is 300 twips wide: it moves left-aligned text by 300, centred text by
// half of that and right-aligned text not at all. A shadow takes 45 of the width and 30 of the
// height, so centring moves by half of each, 750 to 727.5 and 300 to 285, and right alignment by
// the whole, 1305 to 1260 and 202 to 172.
INSTANTIATE_TEST_SUITE_P(
    Alignments, PlacementTest,
    ::testing::Values(PlaceCase{0, false, 0, 15, 202},     // left: after the margin
                      PlaceCase{0, false, 20, 315, 202},   // ... and after the picture
                      PlaceCase{1, false, 0, 660, 202},    // centred: trunc(750 - 90)
                      PlaceCase{1, false, 20, 810, 202},   // a 300 wide picture moves it 150
                      PlaceCase{1, true, 0, 637, 187},     // trunc(727.5 - 90), trunc(285 - 97.5)
                      PlaceCase{2, false, 0, 1305, 202},   // right: trunc(1500 - 180) - 15
                      PlaceCase{2, false, 20, 1305, 202},  // the picture does not move it
                      PlaceCase{2, true, 0, 1260, 172},    // 45 and 30 for the shadow
                      PlaceCase{7, false, 0, 15, 15},      // any other: top-left inside the border
                      PlaceCase{7, false, 20, 315, 15}));

TEST_F(DrawingTest, TextTallerThanTheControlTruncatesTowardZero) {
  // Only a negative position tells truncation from rounding down, which the positive positions in
  // the other tests cannot do.
  surface.Size(1500, 100);
  control.LetCaptionOutlined(false);
  control.LetCaptionShadowed(false);
  control.LetCaption(u"ab");
  Redraw();
  ASSERT_EQ(Prints().size(), 1u);
  EXPECT_EQ(Prints()[0].y, -47) << "trunc(50 - 97.5), not -48";
}

TEST_F(DrawingTest, ReverseAndVerticalTypes) {
  control.LetCaptionOutlined(false);
  control.LetCaptionShadowed(false);
  control.LetCaption(u"abc");
  control.LetDisplayType(1);
  Redraw();
  ASSERT_EQ(Prints().size(), 1u);
  EXPECT_EQ(Prints()[0].text, u"cba");

  // Two widths show that each character is centred by its own: 750 - 45 = 705 for the a and 750 -
  // 60 = 690 for the b. The second starts one character height lower, 30 + 195 = 225.
  surface.set_char_width(u'b', 120);
  control.LetCaption(u"ab");
  control.LetCaptionOutlined(true);  // Yv starts at margin + 30; vertical text is not moved by 15
  control.LetCaptionAligmend(2);     // no effect on vertical text
  control.LetDisplayType(2);
  Redraw();
  std::vector<Print> fills;
  for (const auto& p : Prints()) {
    if (p.color == 0xFFFFFF) fills.push_back(p);
  }
  const std::vector<Print> expected = {{705, 30, 0xFFFFFF, u"a"}, {690, 225, 0xFFFFFF, u"b"}};
  EXPECT_EQ(fills, expected);

  control.SetCaptionPicture(RedPicture(20, 2));  // every character moves right by PW
  control.LetDisplayType(3);
  Redraw();
  fills.clear();
  for (const auto& p : Prints()) {
    if (p.color == 0xFFFFFF) fills.push_back(p);
  }
  // Type 3 is type 2 with the order reversed, and the picture adds 300 to both x positions: 690 to
  // 990 and 705 to 1005.
  const std::vector<Print> reversed = {{990, 30, 0xFFFFFF, u"b"}, {1005, 225, 0xFFFFFF, u"a"}};
  EXPECT_EQ(fills, reversed);
}

TEST_F(DrawingTest, VerticalTypesSplitCodeUnits) {
  control.LetCaption(u"\U0001F600");  // one character of two code units
  control.LetDisplayType(2);
  Redraw();
  size_t fills = 0;
  // Each half of the surrogate pair is printed alone, so the one character gives two fills of one
  // unit.
  for (const auto& p : Prints()) fills += p.color == 0xFFFFFF && p.text.size() == 1;
  EXPECT_EQ(fills, 2u);
}

TEST_F(DrawingTest, OtherTypesAndEmptyVerticalTextDrawOnlyTheBackground) {
  control.LetBorders(5);
  control.LetCaptionGradientTyp(2);
  control.LetDisplayType(5);
  const PicturePtr mask_before = surface.MaskPicture();
  Redraw();
  EXPECT_EQ(surface.ops().front().kind, Kind::kCls);
  EXPECT_TRUE(Prints().empty());
  // Gradient lines are still drawn, so the border is recognised by its colour and not by the
  // number of lines.
  for (const auto& l : Lines()) EXPECT_NE(l.color, Caption::DS) << "no border";
  EXPECT_EQ(Count(Kind::kMaskPicture), 0u) << "the see-through shape is not renewed";

  control.LetCaption(u"");
  control.LetDisplayType(2);
  Redraw();
  EXPECT_TRUE(Prints().empty());
  EXPECT_EQ(Count(Kind::kMaskPicture), 0u);
  for (const auto& l : Lines()) EXPECT_NE(l.color, Caption::DS);

  control.LetDisplayType(0);  // an empty one-line text still gets its border and shape
  Redraw();
  EXPECT_EQ(Count(Kind::kMaskPicture), 1u);
  EXPECT_EQ(Lines().back().color, Caption::DS);
}

// Disabling overrides the chosen colours and the transparent fill, and it drops the shadow
// although that is on by default: 8 + 1 prints remain.
TEST_F(DrawingTest, DisabledControlHasGreyOutlineLightFillAndNoShadow) {
  control.LetCaptionOUTColor(0x0000FF);
  control.LetCaptionINColor(0x00FF00);
  control.LetCaptionTransparent(true);
  control.LetCaption(u"ab");
  control.LetEnabled(false);
  Redraw();
  const auto prints = Prints();
  ASSERT_EQ(prints.size(), 9u) << "8 outline positions and the fill";
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(prints[i].color, 0x808080u);
  EXPECT_EQ(prints[8].color, 0xE0E0E0u);
}

TEST_F(DrawingTest, TransparentCaptionFillsWithTheBackground) {
  control.LetBackColor(0x336699);
  control.LetCaptionTransparent(true);
  Redraw();
  EXPECT_EQ(Prints().back().color, 0x336699u);
}

TEST_F(DrawingTest, PictureSitsAtTheLeftMarginCentredVertically) {
  control.LetBorders(5);
  const PicturePtr picture = RedPicture(20, 10);  // 300 × 150 twips
  control.SetCaptionPicture(picture);
  Redraw();
  const auto paints = surface.ops(Kind::kPaintPicture);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].handle, picture->Handle);
  EXPECT_EQ(paints[0].x1, 15);
  // The margin is added to half of the full height, not of the inner one, so the picture's middle
  // lies at 315 on a surface 600 high.
  EXPECT_EQ(paints[0].y1, 15 + 300 - 75);
  EXPECT_EQ(paints[0].x2, 300);
  EXPECT_EQ(paints[0].y2, 150);
}

TEST_F(DrawingTest, OpaqueControlHasNoSeeThroughShape) {
  control.LetTransparent(false);
  Redraw();
  EXPECT_EQ(surface.BackStyle(), kBackStyleOpaque);
  EXPECT_EQ(Count(Kind::kMaskPicture), 0u);
}

}  // namespace
}  // namespace caption
