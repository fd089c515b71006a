// Message boxes in the terminal, for when no display is available: the title on one line, the text
// on the next lines; a Yes/No box then asks "(S/N) " and reads one line, and ends the prompt's line
// itself when the answer came from no terminal.
#pragma once

#include <cstdio>

#include "platform/MsgBox.h"

namespace platform {

class TerminalMsgBox final : public MsgBox {
 public:
  // Writes to `out` and reads answers from `in`. Does not own them.
  TerminalMsgBox(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}

  // A line starting with "s" or "y" (any case) is Yes; anything else, or the end of the input, is
  // No. An OK box reads nothing and returns kMsgBoxOk.
  int32_t Show(std::string_view text, std::string_view title, int32_t style) override;

 private:
  std::FILE* out_;
  std::FILE* in_;
};

}  // namespace platform
