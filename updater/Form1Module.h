// The window module's entry point, as the program looks it up by name.
#pragma once

#include <memory>
#include <string>

#include "updater/Ventana.h"

// Loads the window into *out: null when no display is available. Returns false with a
// description in *error when a display is there but the window cannot be made.
extern "C" bool Updater_CargarForm1(std::unique_ptr<updater::Ventana>* out, std::string* error);
using UpdaterCargarForm1 = decltype(&Updater_CargarForm1);
inline constexpr const char* kUpdaterCargarForm1 = "Updater_CargarForm1";
