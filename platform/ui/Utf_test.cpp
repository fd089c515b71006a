/*
 * Checks UTF-8 to UTF-16 conversion both ways on well-formed text of one to four bytes per
 * character, then on malformed input.
 */
#include "platform/ui/Utf.h"

#include <gtest/gtest.h>

namespace caption {
namespace {

TEST(Utf, ConvertsBothWays) {
  const std::string utf8 = "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80";  // a ñ € 😀
  const std::u16string utf16 = u"a\u00f1\u20ac\U0001F600";
  EXPECT_EQ(ToUtf16(utf8), utf16);
  EXPECT_EQ(ToUtf8(utf16), utf8);
  EXPECT_EQ(utf16.size(), 5u) << "the emoji is two code units";
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  // Split in two because a hex escape would swallow the following "a" as another digit.
  EXPECT_EQ(ToUtf16("\xFF"
                    "a"),
            u"\uFFFDa");
  EXPECT_EQ(ToUtf16("\xC3"), u"\uFFFD");                      // cut short
  // Each byte is replaced separately.
  EXPECT_EQ(ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace caption
