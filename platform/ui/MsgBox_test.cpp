/*
 * Checks that scripted answers come first, defaults follow, and requests are recorded in order.
 */
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ScriptedMsgBox, AnswersFromItsScriptThenWithTheFirstButton) {
  ScriptedMsgBox box({kMsgBoxNo});
  EXPECT_EQ(box.Show("¿Seguir?", "Updater", kMsgBoxYesNo + kMsgBoxInformation), kMsgBoxNo);
  EXPECT_EQ(box.Show("Listo", "Updater", kMsgBoxOkOnly), kMsgBoxOk);
  // The single scripted answer went to the first box, so this one gets the default.
  EXPECT_EQ(box.Show("¿Otra vez?", "Updater", kMsgBoxYesNo), kMsgBoxYes);

  ASSERT_EQ(box.shown().size(), 3u);
  EXPECT_EQ(box.shown()[0].text, "¿Seguir?");
  EXPECT_EQ(box.shown()[0].title, "Updater");
  // 4 for the buttons plus 64 for the icon.
  EXPECT_EQ(box.shown()[0].style, 68);
  EXPECT_EQ(box.shown()[1].style, 0);
}

}  // namespace
}  // namespace platform
