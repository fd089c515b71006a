// descargar [--sha256] URL ARCHIVO: downloads one URL into one file as the updater does, for
// benchmarks that compare its process with curl's; with --sha256 the file's SHA-256 is computed
// while it is written, as for a signed package, and printed. Exit status 0 on success; otherwise
// the reason goes to standard error and the status is 1.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/crypto/OverlappedSha256.h"
#include "platform/net/ModDownload.h"

int main(int argc, char** argv) {
  const bool sha256 = argc == 4 && std::string(argv[1]) == "--sha256";
  if (argc != 3 && !sha256) {
    std::fputs("uso: descargar [--sha256] URL ARCHIVO\n", stderr);
    return 2;
  }
  std::optional<platform::OverlappedSha256> hash;
  platform::ByteObserver observer;
  if (sha256) {
    observer = [&hash](uint64_t at, std::string_view piece) {
      if (at == 0) hash.emplace();
      hash->Update(piece);
    };
  }
  std::string error;
  if (!platform::DescargarArchivo(argv[argc - 2], argv[argc - 1], {}, &error, observer)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (sha256) {
    if (!hash) hash.emplace();
    for (uint8_t b : hash->Final()) std::printf("%02x", b);
    std::printf("\n");
  }
  return 0;
}
