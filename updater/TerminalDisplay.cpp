#include "updater/TerminalDisplay.h"

namespace updater {
namespace {

// Back to the start of the line and clear it.
constexpr const char* kClearLine = "\r\x1b[K";

}  // namespace

void TerminalDisplay::SetCaption(std::string_view New_Caption) {
  if (!progress_line_.empty()) std::fputs(kClearLine, out_);
  std::fwrite(New_Caption.data(), 1, New_Caption.size(), out_);
  std::fputc('\n', out_);
  // The progress goes on below the new status text.
  std::fputs(progress_line_.c_str(), out_);
  std::fflush(out_);
}

void TerminalDisplay::SetProgress(int32_t percent, int64_t kilobytes_per_second) {
  std::string line = TextoPorcentaje(percent) + "  " + TextoVelocidad(kilobytes_per_second);
  std::fputs(kClearLine, out_);
  std::fputs(line.c_str(), out_);
  if (percent >= 100) {
    std::fputc('\n', out_);
    line.clear();
  }
  progress_line_ = std::move(line);
  std::fflush(out_);
}

void TerminalDisplay::EndProgressLine() {
  if (progress_line_.empty()) return;
  std::fputc('\n', out_);
  progress_line_.clear();
  std::fflush(out_);
}

}  // namespace updater
