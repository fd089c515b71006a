/*
 * Starts a program as a child process in a given folder, with no arguments and the caller's
 * environment, and returns its process id without waiting for it.
 */
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/ErrnoText.h"

extern char** environ;

namespace platform {

int Shell(const std::filesystem::path& path, const std::filesystem::path& carpeta, int /*windowStyle*/) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) throw std::runtime_error("no se pudo iniciar " + path.string());
  // Changes the folder of the child only; the caller's stays.
  int rc = posix_spawn_file_actions_addchdir_np(&actions, carpeta.c_str());
  pid_t pid = 0;
  std::string program = path.string();
  char* argv[] = {program.data(), nullptr};
  if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The posix_spawn calls return the error number instead of setting errno.
  if (rc != 0) {
    throw std::runtime_error("No se pudo iniciar " + path.string() + ": " + DescribeErrno(rc) + ".");
  }
  return static_cast<int>(pid);
}

}  // namespace platform
