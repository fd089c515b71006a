/*
 * Runs against the machine's own fonts, so it passes only where the match for this family is
 * DejaVu Sans, with a bold face.
 */
#include "platform/ui/FontResolver.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FontResolver, MsSansSerifFallsBackToAnInstalledSansSerif) {
  FontResolver fonts;
  const ResolvedFont font = fonts.Resolve("MS Sans Serif", false, false);
  EXPECT_NE(font.path.find("DejaVuSans"), std::string::npos) << font.path;
  EXPECT_FALSE(font.bold);
  EXPECT_TRUE(fonts.Resolve("MS Sans Serif", true, false).bold);
}

}  // namespace
}  // namespace platform
