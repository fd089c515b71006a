#include "platform/os/VisibleText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VisibleText, EscapesControlCharactersOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://x/12.BMP\r\n", "http://x/12.BMP\\r\\n"},
      {std::string("a\0b", 3), "a\\0b"},
      {"\t\x1b[2J\x7f", "\\t\\x1B[2J\\x7F"},
      {"..\\x.BMP ñandú", "..\\x.BMP ñandú"},  // backslashes and UTF-8 stay as they are
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(VisibleText(text), shown);
}

}  // namespace
}  // namespace platform
