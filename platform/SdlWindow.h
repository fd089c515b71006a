// The updater's window on SDL2: a fixed-size window that shows a frame of pixels drawn by the
// program, and modal message boxes over it. It handles no input: events are
// drained so that it is redrawn when uncovered, and every input and close request is ignored.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "caption/StdPicture.h"
#include "platform/MsgBox.h"

namespace platform {

class SdlWindow {
 public:
  // Opens a window of width x height pixels titled `title` (UTF-8), not yet shown, with `icons`:
  // one icon in each of its sizes (16 x 16 and 32 x 32), all given to the window system, which
  // picks the size it shows.
  // Returns null when no display is available (SDL found no x11 or wayland video driver), so the
  // caller can run in the terminal instead. Throws std::runtime_error when a display is there but
  // the window cannot be made.
  static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height,
                                         std::span<const caption::StdPicture* const> icons);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows `frame` (pixels 0xAABBGGRR, the window's size; parts outside are cut) at once and
  // returns when it is on screen; the first call also shows the window.
  void Present(const caption::StdPicture& frame);

  // Drains the window system's events, presenting the last frame again when the window was
  // uncovered. Input and close requests are ignored.
  void DrainEvents();

  // Modal message boxes centred over this window, drawn by ClassicMsgBox: buttons "Sí" / "No"
  // (Return is Yes, Escape is No) or "Aceptar", the information or error icon where the style asks
  // for it, keys and mouse clicks. A box the window system cannot show is asked in the terminal.
  MsgBox& Box();

 private:
  struct Impl;
  explicit SdlWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
