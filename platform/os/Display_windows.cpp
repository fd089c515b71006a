#include "platform/os/Display.h"

namespace platform {

// A Windows session always has its desktop.
bool DisplayMayBeAvailable() { return true; }

}  // namespace platform
