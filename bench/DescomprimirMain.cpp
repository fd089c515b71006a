// descomprimir [--volcar] ZIP FOLDER: extracts one package as the updater does, for benchmarks that
// compare its process with another program's; with --volcar, followed by the one flush of the
// folder's file system that the update run makes before it records the version. Exit status 0 on
// success; otherwise the description goes to standard error and the status is 1.
#include <cstdio>
#include <cstring>

#include "platform/os/FileAccess.h"
#include "platform/zip/ModUnZip.h"

int main(int argc, char** argv) {
  const bool volcar = argc == 4 && std::strcmp(argv[1], "--volcar") == 0;
  if (argc != 3 && !volcar) {
    std::fputs("uso: descomprimir [--volcar] PAQUETE.zip CARPETA\n", stderr);
    return 2;
  }
  const platform::ResultadoDescomprimir r = platform::Descomprimir(argv[argc - 2], argv[argc - 1]);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.descripcion.c_str());
    return 1;
  }
  if (!volcar) return 0;
  try {
    platform::RealFileAccess().SyncFileSystem(argv[argc - 1]);
    return 0;
  } catch (const platform::FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
