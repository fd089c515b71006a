// The window's displays in the terminal: every status text on a line of its own; on a terminal
// (not when the output goes to a file or a pipe) the download's progress as one line redrawn in
// place below them.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/MsgBox.h"
#include "updater/StatusDisplay.h"

namespace updater {

class TerminalDisplay final : public StatusDisplay, public ProgressDisplay {
 public:
  // Writes to `out`, which it does not own.
  explicit TerminalDisplay(std::FILE* out) : out_(out) {}

  void SetCaption(std::string_view New_Caption) override;
  // "N%  Velocidad: N kb/s" in place of the previous progress line; at 100 % the line stays.
  void SetProgress(int32_t percent, int64_t kilobytes_per_second) override;
  // Ends a progress line still being redrawn (a download that failed), so that what is printed
  // next starts on a line of its own.
  void EndProgressLine();

 private:
  std::FILE* out_;
  std::string progress_line_;  // shown and not yet ended, or empty
};

// The terminal's message boxes below the progress line: the line is ended before a box prints.
class TerminalBoxBelowProgress final : public platform::MsgBox {
 public:
  TerminalBoxBelowProgress(TerminalDisplay& display, platform::MsgBox& box) : display_(display), box_(box) {}
  int32_t Show(std::string_view text, std::string_view title, int32_t style) override {
    display_.EndProgressLine();
    return box_.Show(text, title, style);
  }

 private:
  TerminalDisplay& display_;
  platform::MsgBox& box_;
};

}  // namespace updater
