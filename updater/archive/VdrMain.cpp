/*
 * Hands the command line, without the program's name, to EjecutarVdr with real file access.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/os/FileAccess.h"
#include "updater/archive/Vdr.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return updater::EjecutarVdr(args, std::cout, std::cerr, platform::RealFileAccess());
}
