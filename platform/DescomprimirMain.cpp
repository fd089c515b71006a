// descomprimir ZIP FOLDER: extracts one package as the updater does, for benchmarks that compare
// its process with another program's. Exit status 0 on success; otherwise the description goes
// to standard error and the status is 1.
#include <cstdio>

#include "platform/ModUnZip.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("uso: descomprimir PAQUETE.zip CARPETA\n", stderr);
    return 2;
  }
  const platform::ResultadoDescomprimir r = platform::Descomprimir(argv[1], argv[2]);
  if (r) return 0;
  std::fprintf(stderr, "%s\n", r.descripcion.c_str());
  return 1;
}
