// The updater's window as the run sees it: estado's status texts, the download's progress, the
// modal message boxes over the window.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/MsgBox.h"
#include "updater/StatusDisplay.h"

namespace updater {

class Ventana : public StatusDisplay, public ProgressDisplay {
 public:
  // Shows the window and draws it once (when this returns the window may be activated).
  virtual void Show() = 0;
  // The window's modal message boxes.
  virtual platform::MsgBox& Box() = 0;
};

// Opens the window, not yet shown. Returns null when no display is available, so that the run
// goes to the terminal. Throws std::runtime_error (Spanish text) when a display is there but the
// window cannot be made.
std::unique_ptr<Ventana> AbrirVentana();

}  // namespace updater
