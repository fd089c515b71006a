#include "platform/os/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/ErrnoText.h"

extern char** environ;

namespace platform {

namespace {

// A Windows program (its file starts with "MZ"), which Linux players run through Wine.
bool IsWindowsProgram(const std::filesystem::path& path) {
  char magic[2] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(magic, sizeof magic) && magic[0] == 'M' && magic[1] == 'Z';
}

// The program `name` as the shell would find it on PATH, or empty.
std::filesystem::path OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(':'), rest.size());
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end).empty() ? "." : rest.substr(0, end)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return {};
}

}  // namespace

int Shell(const std::filesystem::path& path, const std::filesystem::path& carpeta, int /*windowStyle*/) {
  std::vector<std::string> args{path.string()};
  std::string program = path.string();
  if (IsWindowsProgram(path)) {
    const std::filesystem::path wine = OnPath("wine");
    if (wine.empty()) {
      throw std::runtime_error("No se pudo iniciar " + path.string() +
                               ": es un programa de Windows y para iniciarlo hace falta Wine, que no está "
                               "instalado. Instale Wine o inicie el juego desde Windows.");
    }
    program = wine.string();
    args.insert(args.begin(), program);
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) throw std::runtime_error("no se pudo iniciar " + path.string());
  int rc = posix_spawn_file_actions_addchdir_np(&actions, carpeta.c_str());
  pid_t pid = 0;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw std::runtime_error("No se pudo iniciar " + path.string() + ": " + DescribeErrno(rc) + ".");
  }
  return static_cast<int>(pid);
}

}  // namespace platform
