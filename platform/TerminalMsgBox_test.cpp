#include "platform/TerminalMsgBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/TempFolder.h"

namespace platform {
namespace {

// Runs one box with `input` as the standard input; returns the answer and what was printed.
std::pair<int32_t, std::string> ShowBox(int32_t style, const std::string& input) {
  // Files of a folder of its own: the C library's tmpfile on Windows shares names across processes.
  const TempFolder dir;
  std::FILE* in = std::fopen((dir.path() / "in").string().c_str(), "w+b");
  std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  int32_t answer = TerminalMsgBox(out, in).Show("¿Desea\nseguir?", "Valdoria - Brisvel", style);
  std::rewind(out);
  std::string printed;
  for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
  std::fclose(out);
  std::fclose(in);
  return {answer, printed};
}

TEST(TerminalMsgBox, YesNoBoxesReadOneLine) {
  const std::pair<const char*, int32_t> cases[] = {
      {"s\n", kMsgBoxYes}, {"Si\n", kMsgBoxYes}, {"yes\n", kMsgBoxYes}, {"Y", kMsgBoxYes},
      {"n\n", kMsgBoxNo},  {"\n", kMsgBoxNo},    {"", kMsgBoxNo},       {" s\n", kMsgBoxNo},
  };
  for (auto [input, expected] : cases) {
    auto [answer, printed] = ShowBox(kMsgBoxYesNo | kMsgBoxInformation, input);
    EXPECT_EQ(answer, expected) << '"' << input << '"';
    // The answer comes from a file, which echoes nothing: the box ends the prompt's line.
    EXPECT_EQ(printed, "Valdoria - Brisvel\n¿Desea\nseguir?\n(S/N) \n");
  }
}

TEST(TerminalMsgBox, OkBoxesReadNothing) {
  auto [answer, printed] = ShowBox(kMsgBoxInformation, "s\n");
  EXPECT_EQ(answer, kMsgBoxOk);
  EXPECT_EQ(printed, "Valdoria - Brisvel\n¿Desea\nseguir?\n");
}

}  // namespace
}  // namespace platform
