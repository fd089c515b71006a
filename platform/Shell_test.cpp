/*
 * Starts real scripts through Shell, waits for them with the process id it returns, and checks the
 * file they wrote or the exception thrown.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/TempFolder.h"

namespace platform {
namespace {

TEST(Shell, StartsTheProgramInTheGivenFolderWithoutArguments) {
  TempFolder dir;
  const auto game = dir.path() / "Valdoria.exe";
  // "$#" counts the arguments, so the leading 0 shows that none were passed.
  std::ofstream(game) << "#!/bin/sh\necho \"$# $(pwd)\" > started.txt\n";
  ::chmod(game.c_str(), 0755);
  int pid = Shell(game, dir.path(), kVbNormalFocus);
  int status = 0;
  // The script must have ended before its output is read.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir.path() / "started.txt");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "0 " + std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(Shell, AFileThatCannotStartIsAFailure) {
  TempFolder dir;
  EXPECT_THROW(Shell(dir.path() / "Valdoria.exe", dir.path(), kVbNormalFocus), std::runtime_error);
  // This file exists but has no execute permission.
  std::ofstream(dir.path() / "plain.exe") << "not a program";
  ::chmod((dir.path() / "plain.exe").c_str(), 0644);
  EXPECT_THROW(Shell(dir.path() / "plain.exe", dir.path(), kVbNormalFocus), std::runtime_error);
}

}  // namespace
}  // namespace platform
