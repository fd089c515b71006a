// A failure that stops the update run. Its text is shown to the player as it stands, so it is a
// clear description in Spanish. The window's activation catches it, shows it and ends the program.
#pragma once

#include <stdexcept>

namespace updater {

class ErrorActualizacion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace updater
