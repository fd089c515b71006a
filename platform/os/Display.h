// Whether a graphical session may be reachable, told without loading any window library.
#pragma once

namespace platform {

// False when the environment names no display at all: no X11 display (DISPLAY) and no Wayland
// compositor (WAYLAND_DISPLAY, or the default socket wayland-0 in XDG_RUNTIME_DIR). True means
// a window may open; whether one does is decided by the window system.
bool DisplayMayBeAvailable();

}  // namespace platform
