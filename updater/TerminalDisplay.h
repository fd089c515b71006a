// The window's displays in the terminal: every status text on a line of its own; on a terminal
// (not when the output goes to a file or a pipe) the download's progress as one line redrawn in
// place below them.
#pragma once

#include <cstdio>
#include <string>

#include "updater/StatusDisplay.h"

namespace updater {

class TerminalDisplay final : public StatusDisplay, public ProgressDisplay {
 public:
  // Writes to `out`, which it does not own.
  explicit TerminalDisplay(std::FILE* out) : out_(out) {}

  void SetCaption(std::string_view New_Caption) override;
  // "N%  Velocidad: N kb/s" in place of the previous progress line; at 100 % the line stays.
  void SetProgress(int32_t percent, int64_t kilobytes_per_second) override;

 private:
  std::FILE* out_;
  std::string progress_line_;  // shown and not yet ended, or empty
};

}  // namespace updater
