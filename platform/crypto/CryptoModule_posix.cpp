// The crypto library's table from the module UpdaterCrypto.so beside the program, loaded at the
// first hash or signature: a run that checks no signature loads neither the module nor libgcrypt.
#include <mutex>
#include <string>

#include "platform/crypto/CryptoModule.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/SharedLibrary.h"

namespace platform {

const FuncionesCripto& Funciones() {
  // Looked for beside the program only: code is never loaded from anywhere else. The module stays
  // loaded for the rest of the process, and a failure is not tried again.
  static std::once_flag once;
  static const FuncionesCripto* tabla = nullptr;
  static std::string fallo;
  std::call_once(once, [] {
    SharedLibrary module;
    std::string error;
    if (!module.Open(ProgramFolder() / UPDATER_CRYPTO_MODULE, &error)) {
      fallo = "no se pudo cargar " + std::string(UPDATER_CRYPTO_MODULE) + " (" + error + ")";
      return;
    }
    const auto obtener = reinterpret_cast<ObtenerFuncionesCripto>(module.Find(kFuncionesCripto));
    if (obtener == nullptr || (tabla = obtener()) == nullptr) {
      fallo = std::string(UPDATER_CRYPTO_MODULE) + " no tiene " + kFuncionesCripto;
    }
  });
  if (tabla == nullptr) {
    throw CryptoError("No se pueden comprobar las firmas de las actualizaciones: " + fallo + ".");
  }
  return *tabla;
}

}  // namespace platform
