/*
 * Writes and reads the private key file as a fixed first line followed by the seed in base64.
 * GuardarClavePrivada and LeerClavePrivada share kCabecera, so the two stay in step, and both
 * overwrite their own buffers of secret text or bytes once these have served, on the failure paths
 * too.
 */
#include "updater/release/ClavePrivada.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/SecretFile.h"
#include "updater/release/Codificacion.h"

namespace updater::release {
namespace {

constexpr std::string_view kCabecera = "valdoria-clave-privada 1\n";

// Overwrites a buffer that held the secret before it is given back.
void Borrar(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}
void Borrar(std::vector<uint8_t>& v) {
  std::fill(v.begin(), v.end(), uint8_t{0});
  v.clear();
}

}  // namespace

void GuardarClavePrivada(const std::filesystem::path& ruta, const platform::Ed25519PrivateKey& clave) {
  std::string texto = std::string(kCabecera) + Base64(clave.seed()) + "\n";
  std::string error;
  const bool ok = platform::CreateSecretFile(ruta, texto, &error);
  // Done before the result is looked at, so that the throw below does not skip it.
  Borrar(texto);
  if (!ok) throw std::runtime_error("No se guardó la clave privada: " + error + ".");
}

platform::Ed25519PrivateKey LeerClavePrivada(const std::filesystem::path& ruta) {
  std::string texto, error;
  if (!platform::ReadSecretFile(ruta, texto, error)) {
    throw std::runtime_error("No se usó la clave privada: " + error + ".");
  }
  std::optional<std::vector<uint8_t>> seed;
  if (texto.starts_with(kCabecera) && texto.ends_with('\n')) {
    // Takes what lies between the first line and the final newline. A file with only the first
    // line leaves an empty text, which LeerBase64 refuses.
    seed = LeerBase64(std::string_view(texto).substr(kCabecera.size(), texto.size() - kCabecera.size() - 1));
  }
  Borrar(texto);
  // Base64 that decodes to another length is no seed, but it is still overwritten before the
  // throw.
  if (!seed || seed->size() != 32) {
    if (seed) Borrar(*seed);
    throw std::runtime_error(ruta.string() + " no es una clave privada de publicar (se crea con \"publicar claves\").");
  }
  std::array<uint8_t, 32> bytes{};
  std::copy(seed->begin(), seed->end(), bytes.begin());
  Borrar(*seed);
  platform::Ed25519PrivateKey clave(bytes);
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  return clave;
}

}  // namespace updater::release
