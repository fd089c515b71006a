/*
 * Checks the text form by round trips, by hand-written input and by malformed input whose error
 * must name the right line, then the conversion between stored extents and twips. Values are
 * compared with SameValue, and whole forms by writing them again and comparing the texts.
 */
#include "caption/PropertyBagText.h"

#include <gtest/gtest.h>

#include "caption/Error.h"
#include "caption/Units.h"

namespace caption {
namespace {

TEST(PropertyBagText, EveryKindOfValueSurvivesTheTextForm) {
  PropertyBag bag;
  bag.Put("Caption", std::u16string(u"a \"b\" \\ \n\t\r \u00e9\u20ac \U0001F600 \x01") +
                         std::u16string(1, char16_t{0xD800}));  // an unpaired surrogate too
  bag.Put("Borders", int64_t{-5});
  bag.Put("BeginProperty", int64_t{1});  // a key that is also a keyword of the form
  // Positive in 64 bits, so it must be written as 2147483663 and not as a negative 32-bit number.
  bag.Put("BackColor", int64_t{0x8000000F});
  bag.Put("AutoSize", true);
  bag.Put("MouseIcon", std::monostate{});
  StdFont font;
  font.Name = "DejaVu Sans";
  font.Size = 9.75;
  font.Weight = 700;
  font.Charset = 2;
  font.Underline = true;
  bag.Put("Font", font);
  bag.Put("CaptionPicture", MakePicture(2, 1, {0xFF0000FFu, 0x80FFFFFFu}));

  const std::string text = ToText(bag);
  const PropertyBag read = FromText(text);
  // Stops the test on a mismatch, since the loop below indexes both lists.
  ASSERT_EQ(read.entries().size(), bag.entries().size());
  for (size_t i = 0; i < bag.entries().size(); ++i) {
    EXPECT_EQ(read.entries()[i].first, bag.entries()[i].first);
    EXPECT_TRUE(SameValue(read.entries()[i].second, bag.entries()[i].second))
        << bag.entries()[i].first << "\n"
        << text;
  }
  EXPECT_EQ(ToText(read), text);
  EXPECT_NE(text.find("BackColor = 2147483663\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   Size = 9.75\n"), std::string::npos) << text;
}

// Accepts what ToText does not itself write: comments, CRLF, hexadecimal with and without the
// closing '&', no blanks around '=', and a lower-case Boolean.
TEST(PropertyBagText, HandWrittenFormsAreRead) {
  const PropertyBag bag = FromText(
      "' the status display\r\n"
      "\r\n"
      "  BackColor = &H8000000F&  \r\n"
      "Borders=&h10\n"
      "Transparent = false\n"
      "Caption = \"\"\n");
  // The default `{}` is Nothing, so a key that was lost cannot pass for any of the expected
  // values.
  EXPECT_TRUE(SameValue(bag.ReadProperty("backcolor", {}), int64_t{0x8000000F}));
  EXPECT_TRUE(SameValue(bag.ReadProperty("Borders", {}), int64_t{16}));
  EXPECT_TRUE(SameValue(bag.ReadProperty("Transparent", {}), false));
  EXPECT_TRUE(SameValue(bag.ReadProperty("Caption", {}), std::u16string()));
  EXPECT_TRUE(FromText("").empty());
}

TEST(PropertyBagText, MalformedFormsFailWithTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  // `line` is where the error must point. It is the line of the bad entry, except for the unclosed
  // font, where it is the BeginProperty line: 2, because the blank first line counts.
  const Case cases[] = {
      {"Caption = \"open", 1},
      {"Borders = 1\nBorders = 2", 2},        // repeated key
      {"Borders = 99999999999999999999", 1},  // beyond 64 bits
      {"Borders = 1x", 1},
      {"= 1", 1},
      {"Caption \"x\"", 1},
      {"Caption = \"x\" y", 1},
      {"Caption = \"\\q\"", 1},
      {"Caption = \"\\u12\"", 1},
      {"Pic = Picture 2 2 \"FF\"", 1},  // pixels do not match the size
      {"Pic = Picture 5000 1 \"\"", 1},
      {"Pic = Picture 1 1 \"GGGGGGGG\"", 1},
      {"\nBeginProperty Font\n Name = \"A\"\n", 2},  // no EndProperty
      {"BeginProperty Font\n Colour = 1\nEndProperty", 2},
      {"BeginProperty Font\n Size = 0\nEndProperty", 2},
      {"BeginProperty Font\n Size = nan\nEndProperty", 2},
      {"BeginProperty Font\n Weight = 70000\nEndProperty", 2},
      {"BeginProperty\nEndProperty", 1},
      {"x = &HFFFFFFFFF", 1},
  };
  for (const Case& c : cases) {
    try {
      FromText(c.text);
      // Reached only when FromText accepts the text.
      ADD_FAILURE() << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kSyntax) << c.text;
      EXPECT_NE(std::string(e.what()).find("línea " + std::to_string(c.line) + ":"),
                std::string::npos)
          << c.text << " -> " << e.what();
    }
  }
}

}  // namespace
}  // namespace caption

namespace caption {
namespace {

// The keys are in lower case, and the font gives only two of its fields.
TEST(PropertyBagText, WindowControlsAreKeptInOrder) {
  const std::string text =
      "' Form1\n"
      "Begin Caption porcentaje\n"
      "   _extentx = 873\n"
      "   _extenty = 661\n"
      "   caption = \"100%\"\n"
      "   BeginProperty font\n"
      "      name = \"MS Sans Serif\"\n"
      "      size = 8.25\n"
      "   EndProperty\n"
      "End\n"
      "Begin Caption barra\n"
      "End\n";
  const auto controls = ControlsFromText(text);
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0].kind, "Caption");
  EXPECT_EQ(controls[0].name, "porcentaje");
  EXPECT_TRUE(SameValue(controls[0].bag.ReadProperty("_ExtentX", {}), int64_t{873}));
  EXPECT_TRUE(SameValue(controls[0].bag.ReadProperty("Caption", {}), std::u16string(u"100%")));
  EXPECT_EQ(controls[1].name, "barra");
  EXPECT_TRUE(controls[1].bag.empty());
  // The first writing may change letter case and fill in font fields; from then on the text must
  // stay the same.
  EXPECT_EQ(ToText(ControlsFromText(ToText(controls))), ToText(controls));

  // In order: an entry outside a block, a missing End, a missing name, and two names that differ
  // only in case.
  for (const char* bad : {"Caption = \"x\"\n", "Begin Caption a\n", "Begin Caption\nEnd\n",
                          "Begin Caption a\nEnd\nBegin Caption A\nEnd\n"}) {
    EXPECT_THROW(ControlsFromText(bad), Error) << bad;
  }
}

TEST(Units, StoredExtentsOfTheWindowGiveItsTwips) {
  // _extentx, _extenty of the four displays and their sizes in twips.
  const int64_t himetric[] = {6588, 1296, 873, 661, 2275, 397, 5530, 450};
  const float twips[] = {3735, 735, 495, 375, 1290, 225, 3135, 255};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(HimetricToTwips(himetric[i]), twips[i]) << himetric[i];
    // Whole twips survive the trip: 3735 gives 6588.125, stored as 6588, which gives 3735 again.
    // Rounding to a hundredth of a millimetre shifts a length by at most about 0.28 twip, too
    // little to reach the next whole one.
    EXPECT_EQ(HimetricToTwips(TwipsToHimetric(twips[i])), twips[i]) << twips[i];
  }
}

}  // namespace
}  // namespace caption
