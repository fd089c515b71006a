// The window lives in a module beside the program, opened only once a display may be there: a
// run in the terminal loads none of the window libraries, which are most of the program's
// start-up time.
#include <stdexcept>

#include "platform/os/Display.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/SharedLibrary.h"
#include "updater/Form1Module.h"
#include "updater/Ventana.h"

namespace updater {

std::unique_ptr<Ventana> AbrirVentana() {
  if (!platform::DisplayMayBeAvailable()) return nullptr;
  // The module stays loaded for the rest of the process: the window's code runs until the end.
  platform::SharedLibrary module;
  std::string error;
  if (!module.Open(platform::ProgramFolder() / UPDATER_WINDOW_MODULE, &error)) {
    throw std::runtime_error("no se pudo cargar " + std::string(UPDATER_WINDOW_MODULE) + ": " + error);
  }
  auto cargar = reinterpret_cast<UpdaterCargarForm1>(module.Find(kUpdaterCargarForm1));
  if (cargar == nullptr) {
    throw std::runtime_error(std::string(UPDATER_WINDOW_MODULE) + " no tiene " + kUpdaterCargarForm1);
  }
  std::unique_ptr<Ventana> ventana;
  if (!cargar(&ventana, &error)) throw std::runtime_error(error);
  return ventana;
}

}  // namespace updater
