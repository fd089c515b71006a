/*
 * Records a request, then answers it from the script or with a default, without opening a window.
 */
#include "platform/ui/MsgBox.h"

#include <utility>

namespace platform {

ScriptedMsgBox::ScriptedMsgBox(std::vector<int32_t> answers) : answers_(std::move(answers)) {}

int32_t ScriptedMsgBox::Show(std::string_view text, std::string_view title, int32_t style) {
  shown_.push_back({std::string(text), std::string(title), style});
  if (next_ < answers_.size()) return answers_[next_++];
  // Masking drops the icon: 68 & 0xF is 4, a Yes/No box.
  return (style & 0xF) == kMsgBoxYesNo ? kMsgBoxYes : kMsgBoxOk;
}

}  // namespace platform
