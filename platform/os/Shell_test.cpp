#include "platform/os/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/os/TempFolder.h"

namespace platform {
namespace {

TEST(Shell, StartsTheProgramInTheGivenFolderWithoutArguments) {
  TempFolder dir;
  const auto game = dir.path() / "Valdoria.exe";
  std::ofstream(game) << "#!/bin/sh\necho \"$# $(pwd)\" > started.txt\n";
  ::chmod(game.c_str(), 0755);
  int pid = Shell(game, dir.path(), kVbNormalFocus);
  int status = 0;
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
  std::ofstream(dir.path() / "plain.exe") << "not a program";
  ::chmod((dir.path() / "plain.exe").c_str(), 0644);
  EXPECT_THROW(Shell(dir.path() / "plain.exe", dir.path(), kVbNormalFocus), std::runtime_error);
}

// Linux players run the Windows game through Wine: a file starting with "MZ" is given to the
// `wine` found on PATH, and without one the player is told what is missing.
TEST(Shell, AWindowsProgramStartsThroughWineFromThePath) {
  TempFolder dir;
  const auto game = dir.path() / "Valdoria.exe";
  std::ofstream(game, std::ios::binary) << "MZ\x90\x00 not for this system";
  ::chmod(game.c_str(), 0755);
  std::filesystem::create_directory(dir.path() / "bin");
  const auto wine = dir.path() / "bin" / "wine";
  std::ofstream(wine) << "#!/bin/sh\necho \"$# $1 $(pwd)\" > wine.txt\n";
  ::chmod(wine.c_str(), 0755);
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

  ::setenv("PATH", (dir.path() / "bin").c_str(), 1);
  int pid = Shell(game, dir.path(), kVbNormalFocus);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::stringstream s;
  s << std::ifstream(dir.path() / "wine.txt").rdbuf();
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(s.str(), "1 " + game.string() + " " + folder + "\n");

  ::setenv("PATH", "/nonexistent", 1);
  try {
    Shell(game, dir.path(), kVbNormalFocus);
    ADD_FAILURE() << "started without wine";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("es un programa de Windows y para iniciarlo hace falta Wine"),
              std::string::npos) << e.what();
  }
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
