// The crypto library is linked into the program here (libgcrypt statically): its table is at hand.
#include "platform/crypto/CryptoModule.h"

namespace platform {

const FuncionesCripto& Funciones() { return *Valdoria_FuncionesCripto(); }

}  // namespace platform
