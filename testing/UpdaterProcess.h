// Runs the built Updater in a program folder of a test, the way a player starts it: standard input
// from a text, standard output captured, the environment given (a display or none).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace updater::prueba {

struct Salida {
  int status = -1;
  std::string out;
};

// Starts `program` with the arguments `args`, `input` on its standard input and `env`
// ("NAME=value") as its whole environment; waits for it and returns its exit status and standard
// output (with its standard error too when `conErrores`).
inline Salida Ejecutar(const std::filesystem::path& program, const std::string& input,
                       const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                       bool conErrores = false) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (conErrores) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::string path = program.string();
  std::vector<std::string> vars = env;
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argumentos = args;
  std::vector<char*> argv = {path.data()};
  for (std::string& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + path);
  std::thread writer([fd = in[1], input] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = ::write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  Salida s;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) s.out.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  writer.join();
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  s.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return s;
}

// Lays the built program `program` into the program folder `folder` under the name it is given
// there, with the module it loads from beside itself (the crypto of signed releases; the window
// is the window tests' own business).
inline void InstalarPrograma(const std::filesystem::path& program, const std::filesystem::path& folder,
                             const std::string& name = "Updater") {
  std::filesystem::copy_file(program, folder / name);
  for (const char* module : {"UpdaterCrypto.so"}) {
    const std::filesystem::path path = program.parent_path() / module;
    if (std::filesystem::exists(path)) std::filesystem::copy_file(path, folder / module);
  }
}

}  // namespace updater::prueba
