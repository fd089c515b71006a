// medir PEAK_FILE PROGRAM [ARGS...]: runs PROGRAM to its end and writes its peak resident memory
// (KiB, in decimal) to PEAK_FILE; exits with PROGRAM's status (128 + the signal that ended it).
// A benchmark's child starts as a copy of the benchmark, whose size the kernel counts into the
// child's peak: started from this small process instead, the peak is the program's own.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("uso: medir ARCHIVO_PICO PROGRAMA [ARGUMENTOS...]\n", stderr);
    return 2;
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "medir: no se pudo iniciar %s\n", argv[2]);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(out) != 0) return 127;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
