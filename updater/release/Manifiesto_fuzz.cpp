// Arbitrary bytes as a manifest (and as a key chain file): either refused with a description or
// read into records that the writer turns back into exactly the signed bytes (one text per
// manifest), never a crash; its signature is checked, whatever the length (the seed of 2,000
// packages is signed by RFC 8032's first test key, so the check passes for it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/release/Manifiesto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view texto(reinterpret_cast<const char*>(data), size);
  std::string error;
  // The chain file's reader: refused with a description, or its lines written back byte for byte.
  if (auto cadena = updater::release::LeerCadena(texto, &error)) {
    std::string escrito;
    for (const auto& c : *cadena) escrito += updater::release::LineaClave(c);
    if (escrito != texto) std::abort();
  } else if (!error.starts_with("línea ")) {
    std::abort();
  }
  std::optional<updater::release::Manifiesto> m = updater::release::LeerManifiesto(texto, &error);
  if (!m) {
    if (!error.starts_with("línea ")) std::abort();
    return 0;
  }
  const std::string firmado = updater::release::TextoFirmado(m->cadena, m->lista, m->caduca, m->paquetes);
  if (texto.substr(0, m->firmado) != firmado) std::abort();
  const std::string resto = updater::release::LineaFirma(m->firma);
  const std::string_view cola = texto.substr(m->firmado);
  if (cola != resto && cola != std::string_view(resto).substr(0, resto.size() - 1)) std::abort();
  static const platform::Ed25519PublicKey kClave = {
      0xd7, 0x5a, 0x98, 0x01, 0x82, 0xb1, 0x0a, 0xb7, 0xd5, 0x4b, 0xfe, 0xd3, 0xc9, 0x64, 0x07, 0x3a,
      0x0e, 0xe1, 0x72, 0xf3, 0xda, 0xa6, 0x23, 0x25, 0xaf, 0x02, 0x1a, 0x68, 0xf7, 0x07, 0x51, 0x1a};
  (void)platform::VerifyEd25519(kClave, texto.substr(0, m->firmado), m->firma);
  return 0;
}
