// For benchmarks that compare a program of ours with a standard tool: both are started as
// processes the same way, timed from the start to the end of the process (loading included), and
// their peak resident memory read from wait4.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace platform::bench {

struct ProcessOptions {
  std::filesystem::path cwd;             // empty: the benchmark's own
  std::vector<std::string> environment;  // "NAME=value" added to the benchmark's environment
  std::string input = "/dev/null";       // standard input
  std::string output = "/dev/null";      // standard output (standard error stays the terminal's)
  // The peak is the program's own, not at least this benchmark's size (below): it is started by
  // the build's `medir`, a small process, whose start (about a millisecond) is then timed too.
  bool own_peak = false;
};

struct ProcessRun {
  double seconds = 0;
  double peak_mib = 0;
};

// Runs `argv` (argv[0] a path, or a name looked up in PATH) to its end. The child starts as a
// copy of this process, whose resident size the kernel counts into the child's peak: the peak
// is reset to this process's current size first, so a child's peak is its own or, at least,
// this benchmark's current size (a few MiB; keep large buffers out of the benchmark), unless
// `options.own_peak` has it started from a small process.
// Throws std::runtime_error when it cannot start or does not exit with status 0.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {}) {
  std::vector<std::string> command = argv;
  const std::filesystem::path peak_file =
      std::filesystem::temp_directory_path() / ("valdoria-pico-" + std::to_string(::getpid()));
  if (options.own_peak) command.insert(command.begin(), {VALDORIA_MEDIR, peak_file.string()});
  std::vector<char*> args;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_strings = options.environment;
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);

  {
    const int clear = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (clear >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(clear, "5", 1);
      ::close(clear);
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("lost " + argv[0]);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  double peak_kib = static_cast<double>(usage.ru_maxrss);
  if (options.own_peak) {
    std::ifstream in(peak_file);
    if (!(in >> peak_kib)) throw std::runtime_error("no peak of " + argv[0]);
    in.close();
    std::filesystem::remove(peak_file);
  }
  return {std::chrono::duration<double>(end - start).count(), peak_kib / 1024.0};
}

// A program of the build, by its path relative to the build folder's root. The benchmark itself
// sits at `self_relative` below that root (for instance "platform/zip/platform_unzip_bench").
inline std::filesystem::path BuiltProgram(const std::string& self_relative, const std::string& relative) {
  std::filesystem::path root = std::filesystem::read_symlink("/proc/self/exe");
  for (const auto& part : std::filesystem::path(self_relative)) {
    (void)part;
    root = root.parent_path();
  }
  return root / relative;
}

// Writes the dirty pages of the file system that holds `folder` back before a measured run, so
// that one run does not pay for the write-back of the one before.
inline void Settle(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// A folder on tmpfs (/dev/shm), removed with what it holds when destroyed. Throws
// std::runtime_error when there is no /dev/shm.
struct ShmFolder {
  std::filesystem::path path;
  ShmFolder() {
    char name[] = "/dev/shm/valdoria-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("no /dev/shm");
    path = name;
  }
  ShmFolder(const ShmFolder&) = delete;
  ShmFolder& operator=(const ShmFolder&) = delete;
  ~ShmFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace platform::bench
