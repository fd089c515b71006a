// The values stored with the updater's window (Form1.frm, compiled into the program): its four
// displays in stored order, each with its place in the window and its control's stored form.
#pragma once

#include <string>
#include <vector>

#include "caption/PropertyBagText.h"

namespace updater {

// The window's client area, in pixels (6120 x 3735 twips).
inline constexpr int kAnchoForm1 = 408;
inline constexpr int kAltoForm1 = 249;

// The stored controls: porcentaje, velocidad, estado, barra. Throws caption::Error if the
// compiled-in form is malformed (a build defect).
std::vector<caption::StoredControl> ControlesForm1();

// The text `estado` shows before the run sets it ("Buscando actualizaciones"), UTF-8.
std::string TextoInicialEstado();

}  // namespace updater
