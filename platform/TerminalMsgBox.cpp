#include "platform/TerminalMsgBox.h"

#include <string>

#include "platform/Terminal.h"

namespace platform {

int32_t TerminalMsgBox::Show(std::string_view text, std::string_view title, int32_t style) {
  std::fprintf(out_, "%.*s\n%.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
               text.data());
  if ((style & 0x0F) != kMsgBoxYesNo) {
    std::fflush(out_);
    return kMsgBoxOk;
  }
  std::fputs("(S/N) ", out_);
  std::fflush(out_);
  std::string line;
  for (int c; (c = std::fgetc(in_)) != EOF && c != '\n';) line += static_cast<char>(c);
  char first = line.empty() ? '\0' : line[0];
  bool yes = first == 's' || first == 'S' || first == 'y' || first == 'Y';
  // On a terminal the person's Enter ended the line; an answer from a file or a pipe is not
  // echoed, and what follows would be glued to the prompt.
  if (!IsTerminal(in_)) {
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  return yes ? kMsgBoxYes : kMsgBoxNo;
}

}  // namespace platform
