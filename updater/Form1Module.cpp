// The window module: the program opens it only once a display is found, so that a run in the
// terminal never loads the window libraries.
#include "updater/Form1Module.h"

#include <exception>

#include "updater/Form1.h"

extern "C" __attribute__((visibility("default"))) bool Updater_CargarForm1(std::unique_ptr<updater::Ventana>* out,
                                                                           std::string* error) {
  try {
    *out = updater::Form1::Load();
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}
