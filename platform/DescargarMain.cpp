// descargar URL ARCHIVO: downloads one URL into one file as the updater does, for benchmarks that
// compare its process with curl's. Exit status 0 on success; otherwise the reason goes to
// standard error and the status is 1.
#include <cstdio>
#include <string>

#include "platform/ModDownload.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("uso: descargar URL ARCHIVO\n", stderr);
    return 2;
  }
  std::string error;
  if (platform::DescargarArchivo(argv[1], argv[2], {}, &error)) return 0;
  std::fprintf(stderr, "%s\n", error.c_str());
  return 1;
}
