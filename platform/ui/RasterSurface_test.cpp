/*
 * Checks the software surface by reading back its pixels, alone and with a real Caption control
 * drawing on it. The first tests cover borders, gradients, text, pictures and resizing, plus
 * saving and loading PNG files; the later ones share a fixture with one large letter and look at
 * its outline, shadow and see-through inside. Expected values are 0xAABBGGRR words, and positions
 * follow from 15 twips to the pixel. Text checks compare sets of pixels or loose bounds, so they
 * do not depend on the exact shape of a glyph.
 */
#include "platform/ui/RasterSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "caption/Caption.h"
#include "platform/ui/Error.h"
#include "testing/RecordingSurface.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/SystemColors.h"
#include "platform/os/TempFolder.h"

namespace platform {
namespace {

using caption::Caption;
using caption::RGB;
using caption::SurfaceOp;

constexpr uint32_t kFace = 0xFFC0C0C0u;  // classic button face, the default background

// No range check here, unlike RasterSurface::PixelAt: x and y must lie inside the picture.
uint32_t PixelOf(const caption::StdPicture& p, int x, int y) {
  return p.Pixels[static_cast<size_t>(y * p.Width + x)];
}

// The parameter is the border style.
class BorderPngTest : public ::testing::TestWithParam<int32_t> {};

// Every line's middle pixel in the PNG has the colour of the last line drawn over that pixel.
TEST_P(BorderPngTest, PixelsOnTheLinesHaveTheStyleColours) {
  const int32_t style = GetParam();
  // The expected lines come from the control itself, drawn on a surface that records calls instead
  // of painting. It has the same size as the real one, so the coordinates match.
  caption::RecordingSurface recording(1500, 600);
  Caption reference(recording);
  reference.UserControl_InitProperties();
  reference.LetBorders(style);
  // Drops whatever the set-up recorded, leaving just the lines of the DrawBorder call below.
  recording.clear_ops();
  reference.DrawBorder();
  const auto lines = recording.ops(SurfaceOp::Kind::kLine);
  ASSERT_FALSE(lines.empty());

  RasterSurface surface(1500, 600);
  Caption control(surface);
  control.UserControl_InitProperties();
  // An empty caption keeps glyphs off the pixels that are compared.
  control.LetCaption(u"");
  control.LetBorders(style);
  TempFolder folder;
  const auto png = folder.path() / ("border" + std::to_string(style) + ".png");
  surface.SavePng(png);
  const caption::PicturePtr read = LoadPicture(png);
  ASSERT_EQ(read->Width, 100);
  ASSERT_EQ(read->Height, 40);

  auto px = [](float twips) { return static_cast<int>(twips / 15); };
  for (const auto& line : lines) {
    // A coordinate of 1500 twips falls on pixel 100, one past the last column, so the middle is
    // held to 99, and to 39 for rows.
    const int mx = std::min((px(line.x1) + px(line.x2)) / 2, 99);
    const int my = std::min((px(line.y1) + px(line.y2)) / 2, 39);
    uint32_t expected = 0;
    // Lines may overlap, for instance at corners. Going through them in drawing order and keeping
    // the last match gives the colour that ends up on top.
    for (const auto& l : lines) {
      const bool covers = mx >= std::min(px(l.x1), px(l.x2)) &&
                          mx <= std::max(px(l.x1), px(l.x2)) &&
                          my >= std::min(px(l.y1), px(l.y2)) && my <= std::max(px(l.y1), px(l.y2));
      if (covers) expected = ToPixel(l.color);
    }
    EXPECT_EQ(PixelOf(*read, mx, my), expected) << "style " << style << " at " << mx << "," << my;
  }
  EXPECT_EQ(PixelOf(*read, 50, 20), kFace) << "the inside keeps the background";
}

// The end of Range is excluded, so this runs styles 1 to 7.
INSTANTIATE_TEST_SUITE_P(Styles, BorderPngTest, ::testing::Range(1, 8));

TEST(RasterSurface, StyleFiveIsADarkFrameInTheClassicPalette) {
  RasterSurface surface(1500, 600);
  Caption control(surface);
  control.UserControl_InitProperties();
  control.LetCaption(u"");
  control.LetBorders(5);
  const uint32_t black = 0xFF000000u;
  // Corners and edges are black while (1, 1) already shows the face colour, so the frame is one
  // pixel thick there.
  EXPECT_EQ(surface.PixelAt(0, 0), black);
  EXPECT_EQ(surface.PixelAt(0, 39), black);
  EXPECT_EQ(surface.PixelAt(99, 20), black);
  EXPECT_EQ(surface.PixelAt(50, 39), black);
  EXPECT_EQ(surface.PixelAt(1, 1), kFace);
  EXPECT_EQ(ToPixel(caption::SystemColor(16)), 0xFF808080u);
  EXPECT_EQ(ToPixel(caption::SystemColor(20)), 0xFFFFFFFFu);
  EXPECT_EQ(ToPixel(caption::SystemColor(22)), 0xFFDFDFDFu);
  // Red goes to the lowest byte and blue to the third, with alpha added as FF.
  EXPECT_EQ(ToPixel(RGB(1, 2, 3)), 0xFF030201u);
}

TEST(RasterSurface, GradientLinesArePixelRows) {
  RasterSurface surface(1500, 600);
  Caption control(surface);
  control.UserControl_InitProperties();
  control.LetCaption(u"");
  control.LetCaptionGradientStart(0xFFFFFF);
  control.LetCaptionGradientEnds(0);
  control.LetCaptionGradientTyp(2);
  // The expected greys fit an even fall from 255 to 0 over 600 twips: at 16, 255 × 584 / 600 is
  // 248.2, or F8; at 586, 255 × 14 / 600 is 5.95, or 06.
  EXPECT_EQ(surface.PixelAt(10, 0), 0xFFFFFFFFu);   // y = 1 twip
  EXPECT_EQ(surface.PixelAt(10, 1), 0xFFF8F8F8u);   // y = 16
  EXPECT_EQ(surface.PixelAt(10, 39), 0xFF060606u);  // y = 586
}

TEST(RasterSurface, TextHasTheRealFontExtentsAndNoAntialiasing) {
  RasterSurface surface(3000, 600);
  auto small = std::make_shared<caption::StdFont>();  // 8.25 points: 11 pixels
  auto large = std::make_shared<caption::StdFont>();
  large->Size = 24;
  surface.SetFont(small);
  const float small_height = surface.TextHeight(u"");
  EXPECT_GT(surface.TextWidth(u"WWWW"), surface.TextWidth(u"iiii"));
  EXPECT_EQ(surface.TextWidth(u""), 0);
  EXPECT_EQ(surface.TextHeight(u"Ag"), small_height) << "one line height for every text";
  // The height is a whole number of pixels, as the font engine measures in pixels and each counts
  // 15 twips.
  EXPECT_EQ(std::fmod(small_height, 15.0f), 0.0f);
  // The bounds leave room for different installed faces: a font of 11 pixels may have a line of 11
  // to 16.
  EXPECT_GE(small_height, 11 * 15);
  EXPECT_LE(small_height, 16 * 15);
  surface.SetFont(large);
  EXPECT_GT(surface.TextHeight(u"x"), 2 * small_height);

  surface.SetBackColor(RGB(255, 255, 255));
  surface.Cls();
  surface.SetForeColor(RGB(0, 0, 255));
  // 150 and 60 twips put the pen at column 10, row 4.
  surface.SetCurrentX(150);
  surface.SetCurrentY(60);
  surface.Print(u"Hola \u00f1");
  // Blended edges would add in-between colours to this set, so two members prove that glyph pixels
  // are either fully set or untouched.
  std::set<uint32_t> colours(surface.pixels().begin(), surface.pixels().end());
  EXPECT_EQ(colours, (std::set<uint32_t>{0xFFFFFFFFu, 0xFFFF0000u})) << "only fill and glyphs";
  // Glyphs start at the pen position: nothing above row 4 or left of column 10.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(surface.PixelAt(x, y), 0xFFFFFFFFu) << x << "," << y;
  }
  for (int y = 0; y < 40; ++y) ASSERT_EQ(surface.PixelAt(9, y), 0xFFFFFFFFu) << y;
  // Print returns the pen to 0, not to the 150 it started from, and one line down.
  EXPECT_EQ(surface.CurrentX(), 0);
  EXPECT_EQ(surface.CurrentY(), 60 + surface.TextHeight(u""));
}

TEST(RasterSurface, PaintPictureScalesAndBlends) {
  RasterSurface surface(150, 150);  // 10 × 10 pixels
  surface.SetBackColor(RGB(0, 0, 0));
  surface.Cls();
  // Each source pixel covers a 2 × 2 block of the 4 × 4 target. Pixel (3, 1) is 2 columns in, and
  // 2 × 2 / 4 = 1 selects green; (1, 3) takes half white over black, which is 80 in each channel;
  // (4, 4) falls on the clear pixel and stays black.
  const auto picture = caption::MakePicture(
      2, 2, {0xFF0000FFu, 0xFF00FF00u, 0x80FFFFFFu, 0x00FFFFFFu});  // red, green, half white, clear
  surface.PaintPicture(*picture, 15, 15, 60, 60);                   // at pixel (1, 1), 4 × 4
  EXPECT_EQ(surface.PixelAt(0, 0), 0xFF000000u);
  EXPECT_EQ(surface.PixelAt(1, 1), 0xFF0000FFu);
  EXPECT_EQ(surface.PixelAt(2, 2), 0xFF0000FFu);
  EXPECT_EQ(surface.PixelAt(3, 1), 0xFF00FF00u);
  EXPECT_EQ(surface.PixelAt(1, 3), 0xFF808080u);
  EXPECT_EQ(surface.PixelAt(4, 4), 0xFF000000u);
  EXPECT_EQ(surface.PixelAt(5, 5), 0xFF000000u);
  // The columns do overlap the surface, but the top row is 66666666, far below the last one, so
  // the loop over rows is empty.
  surface.PaintPicture(*picture, -1e9f, 1e9f, 3e9f, 60);  // far off: nothing, quickly
}

TEST(RasterSurface, SizeKeepsTheDrawingAndRefusesWhatCannotBe) {
  RasterSurface surface(150, 150);
  // 135 twips is pixel 9, the last column, and the end of a line is drawn too.
  surface.Line(0, 0, 135, 0, RGB(255, 0, 0));
  surface.Line(-1e9f, -1e9f, 1e9f, 1e9f, RGB(0, 255, 0));  // clipped diagonal
  EXPECT_EQ(surface.PixelAt(5, 5), 0xFF00FF00u);
  // Wider but lower: 20 × 2 pixels. The red pixel at column 9 must survive, and column 15, which
  // is new, must have the background colour.
  surface.Size(300, 30);
  EXPECT_EQ(surface.pixel_width(), 20);
  EXPECT_EQ(surface.pixel_height(), 2);
  EXPECT_EQ(surface.PixelAt(9, 0), 0xFF0000FFu);
  EXPECT_EQ(surface.PixelAt(15, 0), kFace);
  EXPECT_THROW(surface.Size(-15, 15), caption::Error);
  // 5000 pixels exceed kMaxSide, which is 4096.
  EXPECT_THROW(surface.Size(15 * 5000, 15), caption::Error);
  EXPECT_THROW(RasterSurface(-15, 15), caption::Error);
  surface.SetScaleMode(caption::kScalePixels);
  EXPECT_EQ(surface.ScaleWidth(), 20);
}

TEST(PictureFile, PngKeepsEveryPixelAndUnreadableFilesFailClearly) {
  TempFolder folder;
  // One opaque, one half clear and one fully clear pixel, so that a loss of alpha on the way
  // through the file would show.
  const auto picture = caption::MakePicture(3, 1, {0xFF0000FFu, 0x7F00FF00u, 0x00000000u});
  SavePng(*picture, folder.path() / "p.png");
  const auto read = LoadPicture(folder.path() / "p.png");
  EXPECT_TRUE(read->SameImage(*picture));
  EXPECT_GT(read->Handle, 0);
  // Caught by hand because the message matters as well as the type; FAIL leaves the test if
  // nothing is thrown.
  try {
    LoadPicture(folder.path() / "missing.png");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No se pudo leer la imagen"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform

// --- The control drawn for real --------------------------------------------------------------

namespace platform {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// A large "H" on a 3000 × 1500 twips (200 × 100 pixel) opaque control, no shadow, no outline.
class DrawnCaption : public ::testing::Test {
 protected:
  DrawnCaption() {
    control.UserControl_InitProperties();
    auto font = std::make_shared<caption::StdFont>();
    font->Size = 48;
    font->Weight = 700;
    control.SetFont(font);
    control.LetTransparent(false);
    control.LetCaptionShadowed(false);
    control.LetCaptionOutlined(false);
    control.LetBackColor(RGB(255, 255, 255));
    control.LetCaption(u"H");
  }
  // Indices count row after row, so the tests get the column with % width and the row with /
  // width.
  std::vector<size_t> PixelsOf(uint32_t colour) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < surface.pixels().size(); ++i) {
      if (surface.pixels()[i] == colour) out.push_back(i);
    }
    return out;
  }
  // Must stay declared before control, which is constructed on it; members are built in this order
  // and destroyed in reverse.
  RasterSurface surface{3000, 1500};
  Caption control{surface};
};

TEST_F(DrawnCaption, OutlineSurroundsTheFillOfALargeLetter) {
  control.LetCaptionINColor(RGB(0, 0, 255));   // blue fill
  control.LetCaptionOUTColor(RGB(255, 0, 0));  // red outline
  control.LetCaptionOutlined(true);
  const auto fill = PixelsOf(kBlue);
  // Without enough fill pixels the loop below would pass while checking little or nothing.
  ASSERT_GT(fill.size(), 300u) << "a large letter";
  EXPECT_GT(PixelsOf(kRed).size(), 100u);
  const int w = surface.pixel_width();
  // Every neighbour of a fill pixel is fill or outline: the outline lies all around the letter.
  for (size_t i : fill) {
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // A neighbour off the surface reads as 0 and fails the check, so the letter must also keep
        // clear of the edges.
        const uint32_t p = surface.PixelAt(x + dx, y + dy);
        ASSERT_TRUE(p == kBlue || p == kRed) << x + dx << "," << y + dy;
      }
    }
  }
}

TEST_F(DrawnCaption, ShadowIsTheLetterMovedThreePixels) {
  control.LetCaptionShadowed(true);
  control.LetCaptionINColor(RGB(0, 0, 0));  // black letter, grey shadow, white background
  const auto letter = PixelsOf(0xFF000000u);
  const auto shadow = PixelsOf(0xFF808080u);
  ASSERT_GT(letter.size(), 300u);
  const int w = surface.pixel_width();
  std::set<size_t> letter_set(letter.begin(), letter.end());
  std::set<size_t> expected;
  for (size_t i : letter) {
    // Three columns right and three rows down. The letter has to end at least three columns before
    // the right edge, or the index would run on into the next row.
    const int x = static_cast<int>(i) % w + 3, y = static_cast<int>(i) / w + 3;
    const size_t moved = static_cast<size_t>(y * w + x);
    // The letter hides the shadow where they overlap, so those pixels are not expected to be grey.
    // Comparing whole sets then catches both missing and stray shadow pixels.
    if (!letter_set.count(moved)) expected.insert(moved);
  }
  EXPECT_EQ(std::set<size_t>(shadow.begin(), shadow.end()), expected);
}

TEST_F(DrawnCaption, SeeThroughLettersShowTheWindowBehind) {
  control.LetCaptionOutlined(true);
  control.LetCaptionINColor(RGB(0, 0, 255));
  // Collected while the control is still opaque and its fill blue, because the changes below take
  // that colour away.
  const auto fill = PixelsOf(kBlue);  // where the letter's inside is
  ASSERT_GT(fill.size(), 300u);

  control.LetTransparent(true);
  control.LetCaptionTransparent(true);
  caption::StdPicture window;
  // The 200 × 100 control with a margin of 10 pixels on each side.
  window.Width = 220, window.Height = 120;
  for (int y = 0; y < window.Height; ++y) {
    for (int x = 0; x < window.Width; ++x) {
      // Neither check colour is white, so background that wrongly covers the window would be
      // noticed.
      window.Pixels.push_back(((x / 4 + y / 4) % 2) ? 0xFF00FF00u : 0xFF00FFFFu);  // checks
    }
  }
  // A copy to compare with, since ComposeOnto writes into window.
  const caption::StdPicture behind = window;
  surface.ComposeOnto(window, 10, 10);
  const int w = surface.pixel_width();
  for (size_t i : fill) {
    const int x = static_cast<int>(i) % w + 10, y = static_cast<int>(i) / w + 10;
    ASSERT_EQ(PixelOf(window, x, y), PixelOf(behind, x, y))
        << "inside of the letter " << x << "," << y;
  }
  size_t shown = 0;
  for (int y = 0; y < surface.pixel_height(); ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = surface.PixelAt(x, y);
      const uint32_t seen = PixelOf(window, x + 10, y + 10);
      // White is the control's BackColor and must let the window through; any other pixel must
      // arrive unchanged. Together with the loop above, this means the inside of the letter no
      // longer holds blue on the surface.
      if (p == kWhite) {
        ASSERT_EQ(seen, PixelOf(behind, x + 10, y + 10)) << x << "," << y;
      } else {
        ASSERT_EQ(seen, p) << x << "," << y;
        ++shown;
      }
    }
  }
  EXPECT_GT(shown, 100u) << "the outline and the shadow show";
  EXPECT_EQ(PixelOf(window, 5, 5), PixelOf(behind, 5, 5)) << "outside the control";

  control.LetTransparent(false);  // opaque: the whole control covers the window
  window = behind;
  surface.ComposeOnto(window, 10, 10);
  // Window pixel (10, 10) is the control's top-left corner, plain background that was see-through
  // before and now covers the checks.
  EXPECT_EQ(PixelOf(window, 10, 10), kWhite);
}

}  // namespace
}  // namespace platform
