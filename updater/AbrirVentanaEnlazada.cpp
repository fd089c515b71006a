// The window linked into the program, for a platform whose window libraries are part of the system
// and loaded by every program anyway (Windows): nothing is gained by a module.
#include <stdexcept>

#include "updater/Form1Module.h"
#include "updater/Ventana.h"

namespace updater {

std::unique_ptr<Ventana> AbrirVentana() {
  std::unique_ptr<Ventana> ventana;
  std::string error;
  if (!Updater_CargarForm1(&ventana, &error)) throw std::runtime_error(error);
  return ventana;
}

}  // namespace updater
