// The gallery command as people run it: a PNG sheet, or a clear refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/ui/PictureFile.h"
#include "platform/os/TempFolder.h"

namespace {

// Returns the command's exit status, or -1 when it did not exit normally. `args` is passed to the
// shell as it stands, so callers quote paths themselves.
int RunGallery(const std::string& args) {
  const int status =
      std::system((std::string(CAPTION_GALLERY) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CaptionGallery, WritesOneSheetOfControls) {
  platform::TempFolder folder;
  const auto png = folder.path() / "gallery.png";
  // Stops the test on failure, since there would be no sheet to load.
  ASSERT_EQ(RunGallery("'" + png.string() + "'"), 0);
  const auto sheet = platform::LoadPicture(png);
  EXPECT_EQ(sheet->Width, 1000);
  EXPECT_EQ(sheet->Height, 720);
  std::set<uint32_t> colours(sheet->Pixels.begin(), sheet->Pixels.end());
  EXPECT_GT(colours.size(), 50u) << "gradients, borders, texts and the picture";
}

TEST(CaptionGallery, RefusesWrongUseAndUnwritablePaths) {
  // No argument gives the usage status 2; a folder that does not exist fails only at saving, hence
  // 1.
  EXPECT_EQ(RunGallery(""), 2);
  EXPECT_EQ(RunGallery("/nonexistent-folder/gallery.png"), 1);
}

}  // namespace
